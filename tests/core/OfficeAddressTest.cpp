#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/OfficeAddress.h"
#include "core/PublicMethod.h"
#include "platform/Log.h"
#include "platform/Paths.h"

using namespace busdesk;
namespace fs = std::filesystem;

namespace {

using Problem = OfficeAddress::Problem;

TEST(OfficeAddressCheck, AcceptsHttpBaseAddressesAndNamesWhatIsWrongWithOthers) {
    const std::vector<std::pair<std::string, std::string>> accepted{
        {"http://10.0.0.5:8088", "http://10.0.0.5:8088/"},
        {"https://office.example/busdesk/", "https://office.example/busdesk/"},
        {"HTTP://Office-1.example:1/", "http://Office-1.example:1/"},
        {"http://[::1]:8088", "http://[::1]:8088/"},
        {"http://host:65535/a%20b/", "http://host:65535/a%20b/"},
    };
    for (const auto& [text, url] : accepted) {
        auto c = OfficeAddress::check(text);
        EXPECT_EQ(c.problem, Problem::None) << text;
        EXPECT_EQ(c.url, url) << text;
    }
    const std::vector<std::pair<std::string, Problem>> refused{
        {"", Problem::NotHttp},
        {"ftp://host/", Problem::NotHttp},
        {"office.example:8088", Problem::NotHttp},
        {"http://", Problem::NoHost},
        {"http:///path", Problem::NoHost},
        {"http://:8088/", Problem::NoHost},
        {"http://host:0/", Problem::BadPort},
        {"http://host:65536/", Problem::BadPort},
        {"http://host:80a/", Problem::BadPort},
        {"http://host:/", Problem::BadPort},
        {"http://ho$t/", Problem::BadHost},
        {"http://-host/", Problem::BadHost},
        {"http://[::1/", Problem::BadHost},
        {"http://user:secret@host/", Problem::UserInfo},
        {"http://host/?a=1", Problem::QueryOrFragment},
        {"http://host/#top", Problem::QueryOrFragment},
        {"http://ho st/", Problem::BadCharacter},
        {"http://host/\x1b[2J", Problem::BadCharacter},
        {"http://公交.example/", Problem::BadCharacter},
    };
    for (const auto& [text, problem] : refused) {
        auto c = OfficeAddress::check(text);
        EXPECT_EQ(c.problem, problem) << text;
        EXPECT_FALSE(c.url) << text;
        EXPECT_FALSE(OfficeAddress::describe(problem).empty());
        EXPECT_FALSE(OfficeAddress::describeChinese(problem).empty());
    }
    // Only the command line may carry a user name and password (it stores nothing).
    EXPECT_EQ(OfficeAddress::check("http://user:secret@host:1", true).url, "http://user:secret@host:1/");
}

class OfficeAddressSources : public testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/busdesk-address-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        Paths::setProfileDir(dir_ + "/profile");
        sources_.userFile = dir_ + "/profile/config/busdesk.conf";
        sources_.systemFiles = {dir_ + "/xdg1/busdesk/busdesk.conf", dir_ + "/xdg2/busdesk/busdesk.conf"};
        previousSink_ = Log::setSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        Log::setSink(previousSink_);
        // Later tests of this program see the built-in addresses again.
        OfficeAddress::apply({});
        Paths::clearProfileDir();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static void write(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << text;
    }
    static std::string readDisk(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::string dir_;
    OfficeAddress::Sources sources_;
    std::vector<std::string> log_;
    Log::Sink previousSink_;
};

TEST_F(OfficeAddressSources, TheFirstSourceThatGivesAnAddressWins) {
    auto builtIn = OfficeAddress::resolve(sources_);
    EXPECT_EQ(builtIn.office, OfficeAddress::builtInOffice());
    EXPECT_EQ(builtIn.officeSource, AddressSource::BuiltIn);
    EXPECT_EQ(builtIn.culture, OfficeAddress::builtInCulture());
    EXPECT_EQ(OfficeAddress::sourceText(builtIn), "内置默认");

    write(sources_.systemFiles[1], "server=http://second-system/\n");
    auto second = OfficeAddress::resolve(sources_);
    EXPECT_EQ(second.office, "http://second-system/");
    EXPECT_EQ(second.officeFile, sources_.systemFiles[1]);

    write(sources_.systemFiles[0], "server=http://system:8088\n");
    auto system = OfficeAddress::resolve(sources_);
    EXPECT_EQ(system.office, "http://system:8088/");
    EXPECT_EQ(system.officeSource, AddressSource::SystemFile);
    EXPECT_EQ(system.officeFile, sources_.systemFiles[0]);
    EXPECT_EQ(OfficeAddress::sourceText(system), "系统设置 " + sources_.systemFiles[0]);

    write(sources_.userFile, "server=http://mine/\n");
    auto user = OfficeAddress::resolve(sources_);
    EXPECT_EQ(user.office, "http://mine/");
    EXPECT_EQ(user.officeSource, AddressSource::UserFile);

    sources_.server = "http://command/";
    auto command = OfficeAddress::resolve(sources_);
    EXPECT_EQ(command.office, "http://command/");
    EXPECT_EQ(command.officeSource, AddressSource::CommandLine);
    EXPECT_EQ(OfficeAddress::sourceText(command), "命令行 --server");
    EXPECT_TRUE(command.problems.empty());
}

TEST_F(OfficeAddressSources, TheCulturePageFollowsTheServerOfTheSourceThatNamesEither) {
    write(sources_.systemFiles[0], "server=http://office/\nculture=http://culture/\n");
    auto fromSystem = OfficeAddress::resolve(sources_);
    EXPECT_EQ(fromSystem.culture, "http://culture/");

    // The user's own server brings its own culture page, not the system's.
    write(sources_.userFile, "server=http://mine/\n");
    EXPECT_EQ(OfficeAddress::resolve(sources_).culture, "http://mine/");

    sources_.server = "http://h:1/";
    EXPECT_EQ(OfficeAddress::resolve(sources_).culture, "http://h:1/");
    sources_.culture = "http://c:2/";
    auto both = OfficeAddress::resolve(sources_);
    EXPECT_EQ(both.office, "http://h:1/");
    EXPECT_EQ(both.culture, "http://c:2/");

    // A culture page alone on the command line leaves the office address to the files.
    sources_.server.reset();
    auto cultureOnly = OfficeAddress::resolve(sources_);
    EXPECT_EQ(cultureOnly.office, "http://mine/");
    EXPECT_EQ(cultureOnly.culture, "http://c:2/");
}

TEST_F(OfficeAddressSources, ABadLineIsNamedAndTheNextSourceGivesTheAddress) {
    write(sources_.userFile, "server=ftp://mine/\nsrever=http://typo/\nserver=http://me:secret@host/\n");
    write(sources_.systemFiles[0], "server=http://system/\n");
    auto resolved = OfficeAddress::apply(sources_);
    EXPECT_EQ(resolved.office, "http://system/");
    EXPECT_EQ(resolved.officeSource, AddressSource::SystemFile);
    EXPECT_EQ(PublicMethod::officeBaseURL(), "http://system/");
    EXPECT_EQ(PublicMethod::cultureBaseURL(), "http://system/");
    ASSERT_EQ(resolved.problems.size(), 3u);
    EXPECT_EQ(resolved.problems[0],
              sources_.userFile + ":1: server: not an http:// or https:// address; line skipped");
    EXPECT_EQ(resolved.problems[1].rfind(sources_.userFile + ":2: unknown key \"srever\"", 0), 0u);
    EXPECT_EQ(resolved.problems[2].rfind(sources_.userFile + ":3: server: a user name or password", 0), 0u);
    // The password of the refused line is not repeated anywhere.
    for (const auto& p : resolved.problems) EXPECT_EQ(p.find("secret"), std::string::npos) << p;
    // Each problem reaches the console once.
    ASSERT_EQ(log_.size(), 3u);
    EXPECT_EQ(log_[0], "busdesk.conf: " + resolved.problems[0]);
}

TEST_F(OfficeAddressSources, SavingTheUsersAddressChecksItWritesItAndUsesIt) {
    write(sources_.systemFiles[0], "server=http://system/\n");
    OfficeAddress::apply(sources_);

    auto refused = OfficeAddress::saveUserServer("office.example:8088");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "服务器地址无效：须以 http:// 或 https:// 开头");
    EXPECT_FALSE(fs::exists(sources_.userFile));  // nothing saved
    EXPECT_EQ(PublicMethod::officeBaseURL(), "http://system/");

    auto saved = OfficeAddress::saveUserServer("  https://mine.example:8443/busdesk ");
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.message, "已保存");
    EXPECT_EQ(readDisk(sources_.userFile), "server=https://mine.example:8443/busdesk/\n");
    EXPECT_EQ(PublicMethod::officeBaseURL(), "https://mine.example:8443/busdesk/");
    EXPECT_EQ(OfficeAddress::current().officeSource, AddressSource::UserFile);

    // A blank field removes the user's own address: the system's is used again.
    auto cleared = OfficeAddress::saveUserServer("");
    EXPECT_TRUE(cleared.ok);
    EXPECT_EQ(readDisk(sources_.userFile), "");
    EXPECT_EQ(PublicMethod::officeBaseURL(), "http://system/");

    // The command line still wins; the screen says so rather than pretending to switch.
    sources_.server = "http://command/";
    OfficeAddress::apply(sources_);
    auto overridden = OfficeAddress::saveUserServer("http://mine/");
    EXPECT_TRUE(overridden.ok);
    EXPECT_NE(overridden.message.find("命令行 --server"), std::string::npos) << overridden.message;
    EXPECT_EQ(PublicMethod::officeBaseURL(), "http://command/");
    EXPECT_EQ(readDisk(sources_.userFile), "server=http://mine/\n");
}

TEST_F(OfficeAddressSources, TheSystemFilesFollowXdgConfigDirs) {
    const char* old = std::getenv("XDG_CONFIG_DIRS");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_DIRS", "/etc/site:relative/dir::/opt/conf", 1);
    auto listed = OfficeAddress::sourcesFor(std::nullopt, std::nullopt);
    ::unsetenv("XDG_CONFIG_DIRS");
    auto fallback = OfficeAddress::sourcesFor(std::string("http://s/"), std::nullopt);
    if (old) ::setenv("XDG_CONFIG_DIRS", saved.c_str(), 1);

    EXPECT_EQ(listed.systemFiles,
              (std::vector<std::string>{"/etc/site/busdesk/busdesk.conf", "/opt/conf/busdesk/busdesk.conf"}));
    EXPECT_EQ(listed.userFile, dir_ + "/profile/config/busdesk.conf");
    EXPECT_EQ(fallback.systemFiles, std::vector<std::string>{"/etc/xdg/busdesk/busdesk.conf"});
    EXPECT_EQ(fallback.server, "http://s/");
}

}  // namespace
