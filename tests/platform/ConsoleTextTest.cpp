#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ConsoleText.h"
#include "platform/Log.h"

namespace busdesk {
namespace {

TEST(ConsoleTextTest, PasswordValuesAreMaskedInQueriesJSONAndProse) {
    EXPECT_EQ(maskSecrets("http://h/OfficeServiceQ/User_Login/?CardID=10086&Password=S3cret%21"),
              "http://h/OfficeServiceQ/User_Login/?CardID=10086&Password=***");
    EXPECT_EQ(maskSecrets("?CardID=1&OldPassword=a%26b&NewPassword=c#frag"),
              "?CardID=1&OldPassword=***&NewPassword=***#frag");
    // Inside an error description, the value ends at the blank or the closing quote.
    EXPECT_EQ(maskSecrets("Error ... URL=http://h/x?password=abc (underlying: \"Password=q\")"),
              "Error ... URL=http://h/x?password=*** (underlying: \"Password=***\")");
    EXPECT_EQ(maskSecrets("{\"zt_password\":\"12\\\"34\",\"Name\":\"x\"}"),
              "{\"zt_password\":\"***\",\"Name\":\"x\"}");
    EXPECT_EQ(maskSecrets("{\"NewPassword\" : \"abc\"}"), "{\"NewPassword\" : \"***\"}");
    // Only the values: the method name and other fields are left alone, an empty value too.
    EXPECT_EQ(maskSecrets("/User_ChangePassword/?CardID=7&Passwords=x&Password="),
              "/User_ChangePassword/?CardID=7&Passwords=x&Password=***");
    EXPECT_EQ(maskSecrets("Password is required"), "Password is required");
    EXPECT_EQ(maskSecrets("{\"Password\":1}"), "{\"Password\":1}");
}

TEST(ConsoleTextTest, ControlCharactersAreWrittenOutAndValidUTF8Stays) {
    EXPECT_EQ(escapeControlCharacters("\x1b[2J标题\x07"), "\\x1b[2J标题\\x07");
    EXPECT_EQ(escapeControlCharacters("a\nb\rc\td\x7f"), "a\\nb\\rc\\td\\x7f");
    EXPECT_EQ(escapeControlCharacters(std::string("nul\0end", 7)), "nul\\x00end");
    // C1 controls (U+009B is the one-byte CSI) and bytes outside valid UTF-8.
    EXPECT_EQ(escapeControlCharacters("\xc2\x9b"
                                      "31m"),
              "\\u009b31m");
    EXPECT_EQ(escapeControlCharacters("\x9b"
                                      "31m\xff\xe4\xb8"),
              "\\x9b31m\\xff\\xe4\\xb8");
    EXPECT_EQ(escapeControlCharacters("\xed\xa0\x80"), "\\xed\\xa0\\x80");  // a surrogate
    EXPECT_EQ(escapeControlCharacters("é ± 😀 \\x1b"), "é ± 😀 \\x1b");
}

TEST(ConsoleTextTest, UserInformationOfEveryURLIsMasked) {
    EXPECT_EQ(
        maskSecrets("last url == http://user:pa%40ss@office.example:8088/OfficeServiceQ/Query_Arrange/"),
        "last url == http://***@office.example:8088/OfficeServiceQ/Query_Arrange/");
    // Every URL of a line, up to the end of its authority; an @ further on is not user information.
    EXPECT_EQ(maskSecrets("a https://u@h?x=a@b \"ftp://p:q@f\" http://h/p@q mailto:a@b"),
              "a https://***@h?x=a@b \"ftp://***@f\" http://h/p@q mailto:a@b");
    // Without a scheme before it, "://" starts no URL.
    EXPECT_EQ(maskSecrets("://x:y@z and 1://x@y"), "://x:y@z and 1://x@y");
    EXPECT_EQ(maskSecrets("Error ... URL=http://a:b@h/User_Login/?Password=c"),
              "Error ... URL=http://***@h/User_Login/?Password=***");
}

TEST(ConsoleTextTest, DirectionControlsAreEscapedButPlainMarksStay) {
    // U+202E (right-to-left override) would show "exe.txt" as "txt.exe"; the isolates alike.
    EXPECT_EQ(escapeControlCharacters("a\u202Eb\u202Ac\u2066d\u2069e"), "a\\u202eb\\u202ac\\u2066d\\u2069e");
    EXPECT_EQ(escapeControlCharacters("\u200E\u200F\u061C\u2065\u202F"), "\u200E\u200F\u061C\u2065\u202F");
    EXPECT_TRUE(isTerminalControl(0x202B));
    EXPECT_FALSE(isTerminalControl(0x200F));
}

TEST(ConsoleTextTest, LongTextIsCutBetweenCharactersWithTheSizeLeftOut) {
    EXPECT_EQ(boundedText("short", 5), "short");
    // "通" is three bytes: a cut at 4 bytes keeps "a通" whole and leaves out the rest.
    EXPECT_EQ(boundedText("a通知", 5), "a通…（省略 3 B）");
    EXPECT_EQ(boundedText("a通知", 2), "a…（省略 6 B）");
    EXPECT_EQ(byteCountText(999), "999 B");
    EXPECT_EQ(byteCountText(41900000), "41.9 MB");
    EXPECT_EQ(byteCountText(999999), "1.0 MB");
    EXPECT_EQ(byteCountText(1500), "1.5 KB");
}

TEST(ConsoleTextTest, AConsoleLineShowsAFewKilobytesOfAHugeAnswer) {
    std::vector<std::string> lines;
    auto old = Log::setSink([&](const std::string& l) { lines.push_back(l); });
    std::string json = "JSON: {\"Password\":\"" + std::string(5000, 's') + "\",\"Title\":\"";
    const std::size_t padding = kMaxShownTextBytes + 41900000 - json.size();
    json += std::string(padding, 'x');
    Log::line(json);
    // A password past the cut is masked all the same; so is user information in a URL.
    Log::line("last url == http://u:secret@h/" + std::string(2 * kMaxShownTextBytes, 'p'));
    Log::setSink(old);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("JSON: {\"Password\":\"***\",\"Title\":\"xxx", 0), 0u);
    EXPECT_LT(lines[0].size(), kMaxShownTextBytes + 64);
    // 5000 bytes of the password became three asterisks before the cut.
    EXPECT_TRUE(lines[0].ends_with("…（省略 41.9 MB）")) << lines[0].substr(lines[0].size() - 40);
    EXPECT_EQ(lines[1].rfind("last url == http://***@h/ppp", 0), 0u);
    EXPECT_EQ(lines[1].find("secret"), std::string::npos);
}

TEST(ConsoleTextTest, EveryLogLineIsMaskedAndEscapedBeforeItReachesTheConsole) {
    std::vector<std::string> lines;
    auto old = Log::setSink([&](const std::string& l) { lines.push_back(l); });
    Log::line(
        "Error: Code=-1004 \"Could not connect.\" URL=http://h/User_Login/?CardID=1&Password=S3cret%21");
    Log::line("operation===\x1b]0;owned\x07");
    Log::setSink(old);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "Error: Code=-1004 \"Could not connect.\" URL=http://h/User_Login/?CardID=1&Password=***");
    EXPECT_EQ(lines[1], "operation===\\x1b]0;owned\\x07");
}

}  // namespace
}  // namespace busdesk
