// tavix-sdk-keychain BUNDLE put NAME TEXT | get NAME: another app of the publisher's keychain group. It takes the
// group from BUNDLE's Info.plist and the store key from BUNDLE's SDK settings document, as the SDK does, and writes
// the item NAME with TEXT or prints the decoded text of NAME (exit 3 when there is none). The keychain folder is the
// host's, beside the app homes ($XDG_DATA_HOME). Exit 2 for a wrong call, 4 when the store cannot be used.
#include "publisher_sdk/PelkSharedDataStore.h"

#include "kits/ios/Host.h"

#include <cstdio>
#include <string>

namespace store = pelk::PelkSharedDataStore;

int main(int argc, char** argv)
{
    const std::string command = argc > 2 ? argv[2] : "";
    if (!((command == "put" && argc == 5) || (command == "get" && argc == 4)))
    {
        std::fprintf(stderr, "usage: tavix-sdk-keychain BUNDLE put NAME TEXT | get NAME\n");
        return 2;
    }
    ioskit::HostConfig config;
    config.bundlePath = argv[1];
    ioskit::ConfigureHost(config);
    store::init();
    if (!store::accessGroup())
    {
        std::fprintf(stderr, "tavix-sdk-keychain: the bundle's keychain cannot be used\n");
        return 4;
    }
    if (command == "put")
    {
        store::setItem(argv[3], std::string(argv[4]));
        return store::getItem(argv[3]) == std::string(argv[4]) ? 0 : 4;
    }
    const std::optional<std::string> text = store::getItem(argv[3]);
    if (!text)
        return 3;
    std::printf("%s\n", text->c_str());
    return 0;
}
