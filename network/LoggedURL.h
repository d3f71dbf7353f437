// LoggedURL: a URL as it may appear in a log line or an error text: without the user information (name and
// password) of its authority.
#pragma once

#include <string>

// "scheme://user:password@host/path" gives "scheme://host/path"; a URL without user information comes back as it
// is. Only the authority is looked at: an '@' in the path or query stays.
std::string URLForLog(const std::string& url);
