// URLOpener: the system's "open this URL" service, here the host's URL opener program run with the URL as its one
// argument; no shell ever sees the text.
#pragma once

#include <string>

namespace ioskit
{
// An absolute URL: a scheme (a letter, then letters, digits, '+', '-' or '.'), ':', then at least one character,
// with no white space or control characters anywhere.
bool IsOpenableURL(const std::string& text);

// Starts the opener program with the URL as its only argument and does not wait for it. False, with a platform log
// line, when the text is no URL (nothing is started) or the program could not be started.
bool OpenURLWithSystem(const std::string& url);

// The opener program, looked up on PATH unless it holds a '/'; "xdg-open" by default.
void SetURLOpenerProgram(const std::string& program);
std::string GetURLOpenerProgram();
}
