// ShellPageAndMovie: the full-screen movie and the web page as the player's command line opens them.
#pragma once

#include <string>

// What "--movie FILE[,cancel]" and "--web-page URL[,SECONDS]" hold. The last comma splits only when what follows
// is "cancel" or a number of seconds, so a path or URL keeps any comma of its own.
struct MovieRequest
{
    std::string location;
    bool cancelOnTouch = false;
};
struct WebPageRequest
{
    std::string url;
    double hostSeconds = -1.0;  // below 0: once the engine runs
};
MovieRequest ParseMovieRequest(const std::string& text);
// False when the seconds given are no finite number of at least 0.
bool ParseWebPageRequest(const std::string& text, WebPageRequest& outRequest);

// Once the engine runs: the movie over the game (black background, no controls, aspect fit), the engine paused
// until it ends.
void StartMovieWhenEngineRuns(const MovieRequest& request);
// At the host time asked, or once the engine runs: the page with its Close button over the key window.
void OpenWebPageWhenAsked(const WebPageRequest& request);
