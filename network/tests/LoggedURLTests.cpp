// LoggedURL tests: the user information of a URL's authority never reaches a log line; the rest stays as it was.
#include "network/LoggedURL.h"

#include <gtest/gtest.h>

TEST(LoggedURL, CutsTheUserInformationOfTheAuthorityOnly)
{
    struct URLCase
    {
        const char* name;
        const char* url;
        const char* logged;
    };
    const URLCase cases[] = {
        {"name and password", "http://user:password@host/files/arena.download", "http://host/files/arena.download"},
        {"name only", "https://someone@example.org:8080/a?b=c", "https://example.org:8080/a?b=c"},
        {"an '@' in the password", "http://u:p@ss@host/x", "http://host/x"},
        {"nothing but the authority", "ftp://u:secret@host", "ftp://host"},
        {"an '@' in the path stays", "http://host/people/@me", "http://host/people/@me"},
        {"an '@' in the query stays", "http://host/x?mail=a@b", "http://host/x?mail=a@b"},
        {"an '@' in the fragment stays", "http://host#a@b", "http://host#a@b"},
        {"no scheme", "user:pw@host/x", "host/x"},
        {"no user information", "http://127.0.0.1:4000/arena.download", "http://127.0.0.1:4000/arena.download"},
        {"empty", "", ""},
    };
    for (const URLCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(URLForLog(c.url), c.logged);
    }
}
