// Which hive an installed program reads, from where its executable is: each expected path worked out by hand
// from the install rule (<prefix>/etc/talvane/hklm.reg; /etc for the prefixes /usr and /).
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/hive_location.h"

namespace {

using platform::posix::hive_beside;
using platform::posix::InstallLayout;
using platform::posix::SystemHive;

constexpr const char* configured = "/usr/local/etc/talvane/hklm.reg";
constexpr SystemHive system_hives[] = {{"/", "/etc/talvane/hklm.reg"}, {"/usr", "/etc/talvane/hklm.reg"}};
constexpr InstallLayout gnu{"bin", "etc/talvane/hklm.reg", system_hives, configured};

struct Case {
    const char* executable;
    const char* hive;
};

TEST(HiveLocation, FollowsThePrefixTheExecutableIsIn)
{
    const Case cases[] = {
        {"/usr/bin/talvane", "/etc/talvane/hklm.reg"},  // the package's
        {"/usr/local/bin/talvane", "/usr/local/etc/talvane/hklm.reg"},
        {"/opt/x/bin/talvane", "/opt/x/etc/talvane/hklm.reg"},
        {"/home/ana/.local/bin/talvane", "/home/ana/.local/etc/talvane/hklm.reg"},
        {"/bin/talvane", "/etc/talvane/hklm.reg"},  // the prefix /
        // --prefix given with a trailing slash: the executable's path has a doubled one
        {"/opt/x//bin/talvane", "/opt/x/etc/talvane/hklm.reg"},
        {"/usr//bin/talvane", "/etc/talvane/hklm.reg"},
        {"/opt/x/bin/./talvane", "/opt/x/etc/talvane/hklm.reg"},
        {"/usr/bin/../local/bin/talvane", "/usr/local/etc/talvane/hklm.reg"},
        // a program under another name reads the same hive
        {"/opt/x/bin/renamed", "/opt/x/etc/talvane/hklm.reg"},
        // a prefix that merely ends in usr is not /usr
        {"/home/usr/bin/talvane", "/home/usr/etc/talvane/hklm.reg"},
        {"/opt/usr/bin/talvane", "/opt/usr/etc/talvane/hklm.reg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hive_beside(c.executable, gnu), c.hive) << c.executable;
}

TEST(HiveLocation, AnExecutableOutsideAnInstallReadsTheConfiguredHive)
{
    const char* outside[] = {
        "bin/talvane",  // relative
        "./bin/talvane",
        "talvane",
        "",
        "/talvane",                           // no bin folder at all
        "/home/ana/src/build/linux/talvane",  // a build tree
        "/opt/cabin/talvane",                 // a folder whose name only ends in "bin"
        "/opt/bin.old/talvane",
        "/usr/bin/",  // a folder, not a file
    };
    for (const char* executable : outside)
        EXPECT_EQ(hive_beside(executable, gnu), configured) << '"' << executable << '"';
}

// The rule as this build hands it to the program: where the install puts the hive.
TEST(HiveLocation, ThisBuildFindsTheHiveWhereItsInstallPutsIt)
{
    const InstallLayout layout = platform::posix::build_layout();
    if (layout.bindir != "bin" || layout.hive_below_prefix != "etc/talvane/hklm.reg")
        GTEST_SKIP() << "the cases are for the usual layout, not bin and " << layout.hive_below_prefix;
    const Case cases[] = {
        {"/usr/bin/talvane", "/etc/talvane/hklm.reg"},
        {"/bin/talvane", "/etc/talvane/hklm.reg"},
        {"/usr/local/bin/talvane", "/usr/local/etc/talvane/hklm.reg"},
        {"/opt/talvane/bin/talvane", "/opt/talvane/etc/talvane/hklm.reg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hive_beside(c.executable, layout), c.hive) << c.executable;
}

TEST(HiveLocation, OtherLayouts)
{
    // A bindir of two parts must match both.
    const InstallLayout deep{"lib/talvane", "etc/talvane/hklm.reg", system_hives, configured};
    EXPECT_EQ(hive_beside("/opt/x/lib/talvane/talvane", deep), "/opt/x/etc/talvane/hklm.reg");
    EXPECT_EQ(hive_beside("/opt/x/talvane/talvane", deep), configured);
    EXPECT_EQ(hive_beside("/usr/lib/talvane/talvane", deep), "/etc/talvane/hklm.reg");
    // A relative sysconfdir of its own; an absolute one holds for every prefix.
    const SystemHive conf_system[] = {{"/", "/conf/talvane/hklm.reg"}, {"/usr", "/conf/talvane/hklm.reg"}};
    const InstallLayout conf{"bin", "conf/talvane/hklm.reg", conf_system, configured};
    EXPECT_EQ(hive_beside("/opt/x/bin/talvane", conf), "/opt/x/conf/talvane/hklm.reg");
    EXPECT_EQ(hive_beside("/usr/bin/talvane", conf), "/conf/talvane/hklm.reg");
    const InstallLayout absolute{"bin", "/srv/etc/talvane/hklm.reg", {}, configured};
    EXPECT_EQ(hive_beside("/opt/x/bin/talvane", absolute), "/srv/etc/talvane/hklm.reg");
    EXPECT_EQ(hive_beside("talvane", absolute), "/srv/etc/talvane/hklm.reg");
    // A bindir with a trailing slash is the same bindir.
    const InstallLayout slash{"bin/", "etc/talvane/hklm.reg", system_hives, configured};
    EXPECT_EQ(hive_beside("/opt/x/bin/talvane", slash), "/opt/x/etc/talvane/hklm.reg");
}

}  // namespace
