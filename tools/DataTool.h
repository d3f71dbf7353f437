// DataTool: the commands of tavix-data and the engine set-up they share.
#pragma once

#include <string>

// Each returns the process exit status: 0 on success, 1 after a message on stderr.
int RunDumpCommand(const std::string& assetPath);
int RunBuildCommand(const std::string& descriptionPath, const std::string& outputPath);

// Prints "tavix-data: " and the text on stderr; returns 1.
int ReportDataToolError(const std::string& text);
