// BridgeDisplayCalls: the bridge's display-surface, render-target and screenshot functions as the shell's engine
// calls, for the program and for tests that draw through a real device.
#pragma once

struct EngineCalls;

// Fills the OpenGL ES display-surface entries (surfaces, framebuffers, render target, back buffer, extension
// query, screenshot) with the bridge's functions; the other entries stay as they are.
void AddBridgeDisplayCalls(EngineCalls& calls);

// Fills the Metal display-surface and frame entries with the Metal device's bridge operations.
void AddBridgeMetalCalls(EngineCalls& calls);
