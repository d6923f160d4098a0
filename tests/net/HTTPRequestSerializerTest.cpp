#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <regex>

#include "net/HTTPRequestSerializer.h"
#include "net/QueryStringPair.h"
#include "net/URLError.h"

namespace busdesk {
namespace {

namespace json = boost::json;

std::string getURL(const std::string& url, const json::value& params) {
    auto request = HTTPRequestSerializer().requestWithMethod("GET", url, params);
    EXPECT_TRUE(request);
    return request ? request->URL : std::string();
}

TEST(QueryEncoding, LoginParametersAreSortedAndEscaped) {
    EXPECT_EQ(
        getURL("http://h/OfficeServiceQ/User_Login/", json::parse(R"({"Password":"a b&c","CardID":"007"})")),
        "http://h/OfficeServiceQ/User_Login/?CardID=007&Password=a%20b%26c");
}

TEST(QueryEncoding, KeysSortByCodeUnitsCaseSensitively) {
    EXPECT_EQ(getURL("http://h/x", json::parse(R"({"starttime":"1","endtime":"2","EmpID":"3"})")),
              "http://h/x?EmpID=3&endtime=2&starttime=1");
    // U+FF21 (fullwidth A) sorts after an astral character in UTF-8 byte order but before it in
    // UTF-16 code-unit order.
    json::object o;
    o["\xF0\x9F\x98\x80"] = 1;  // U+1F600
    o["\xEF\xBC\xA1"] = 2;      // U+FF21
    EXPECT_EQ(getURL("http://h/x", o), "http://h/x?%F0%9F%98%80=1&%EF%BC%A1=2");
}

TEST(QueryEncoding, NestedArraysNullsAndNumbers) {
    EXPECT_EQ(getURL("http://h/x", json::parse(R"({"a":{"y":1,"x":2}})")), "http://h/x?a[x]=2&a[y]=1");
    EXPECT_EQ(getURL("http://h/x", json::parse(R"({"ids":[3,1]})")), "http://h/x?ids[]=3&ids[]=1");
    EXPECT_EQ(getURL("http://h/x", json::parse(R"({"k":null,"b":true,"d":2.5,"n":-7})")),
              "http://h/x?b=1&d=2.5&k&n=-7");
    EXPECT_EQ(getURL("http://h/x", json::parse(R"({"m":[{"b":1,"a":2}]})")), "http://h/x?m[][a]=2&m[][b]=1");
}

TEST(QueryEncoding, EscapingSetsDifferForFieldsAndValues) {
    EXPECT_EQ(getURL("http://h/x", json::parse(R"({"f[]":"[]-_.~ +:/?;!@#$()',*中"})")),
              "http://h/x?f[]=%5B%5D-_.~%20%2B%3A%2F%3F%3B%21%40%23%24%28%29%27%2C%2A%E4%B8%AD");
    QueryStringPair pair("a b", json::value("="));
    EXPECT_EQ(pair.URLEncodedStringValueWithEncoding("UTF-8"), "a%20b=%3D");
}

TEST(QueryEncoding, OtherStringEncodingEscapesItsBytes) {
    HTTPRequestSerializer serializer;
    serializer.stringEncoding = "GBK";
    auto request = serializer.requestWithMethod("GET", "http://h/x", json::object{{"n", "中"}});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->URL, "http://h/x?n=%D6%D0");
}

TEST(RequestBuilding, NilParametersLeaveURLEmptyDictionaryAppendsQuestionMark) {
    HTTPRequestSerializer serializer;
    EXPECT_EQ(serializer.requestWithMethod("GET", "http://h/x/", std::nullopt)->URL, "http://h/x/");
    EXPECT_EQ(serializer.requestWithMethod("GET", "http://h/x/", json::object{})->URL, "http://h/x/?");
    EXPECT_EQ(serializer.requestWithMethod("GET", "http://h/x?a=1", json::object{{"b", 2}})->URL,
              "http://h/x?a=1&b=2");
    EXPECT_EQ(serializer.requestWithMethod("get", "http://h/x", json::object{{"b", 2}})->URL,
              "http://h/x?b=2");
}

TEST(RequestBuilding, FormBodyForOtherMethodsAndCallerContentTypeWins) {
    HTTPRequestSerializer serializer;
    auto post = serializer.requestWithMethod("POST", "http://h/x", json::object{{"b", "x y"}, {"a", 1}});
    ASSERT_TRUE(post);
    EXPECT_EQ(post->URL, "http://h/x");
    EXPECT_EQ(post->HTTPBody, "a=1&b=x%20y");
    EXPECT_EQ(post->valueForHTTPHeaderField("content-type"), "application/x-www-form-urlencoded");

    URLRequest custom;
    custom.URL = "http://h/x";
    custom.HTTPMethod = "PUT";
    custom.setValue("text/plain", "Content-Type");
    custom.setValue("mine", "User-Agent");
    auto put = serializer.requestBySerializingRequest(custom, json::object{{"a", 1}});
    EXPECT_EQ(put->valueForHTTPHeaderField("Content-Type"), "text/plain");
    EXPECT_EQ(put->valueForHTTPHeaderField("User-Agent"), "mine");  // a header already set wins
    EXPECT_EQ(put->HTTPBody, "a=1");

    auto bare = serializer.requestWithMethod("POST", "http://h/x", std::nullopt);
    EXPECT_FALSE(bare->HTTPBody);
    EXPECT_FALSE(bare->valueForHTTPHeaderField("Content-Type"));
}

TEST(RequestBuilding, InvalidURLIsABuildFailure) {
    HTTPRequestSerializer serializer;
    for (const char* bad : {"", "not a url", "http://h/a b", "http://h/中", "/relative/path", "http:///x",
                            "http://h/%zz", "http://h:80a/"}) {
        Error error;
        EXPECT_FALSE(serializer.requestWithMethod("GET", bad, std::nullopt, &error)) << bad;
        EXPECT_EQ(error.code, URLErrorCode::BadURL) << bad;
    }
    EXPECT_TRUE(serializer.requestWithMethod("GET", "http://127.0.0.1:8088/OfficeServiceQ/User_Login/?a=%20",
                                             std::nullopt));
}

TEST(RequestBuilding, OtherStylesEncodeNothingAndCustomSerializationReplaces) {
    HTTPRequestSerializer serializer;
    serializer.setQueryStringSerializationWithStyle(1);
    EXPECT_EQ(serializer.requestWithMethod("GET", "http://h/x", json::object{{"a", 1}})->URL, "http://h/x?");
    serializer.setQueryStringSerializationWithBlock(
        [](const URLRequest& r, const json::value& p, std::optional<Error>&) {
            return r.HTTPMethod + std::to_string(p.as_object().size());
        });
    EXPECT_EQ(serializer.requestWithMethod("GET", "http://h/x", json::object{{"a", 1}})->URL,
              "http://h/x?GET1");
}

TEST(RequestSettings, OnlySetValuesAreCopied) {
    HTTPRequestSerializer serializer;
    URLRequest plain;
    plain.HTTPShouldHandleCookies = false;
    plain.timeoutInterval = 7;
    // A request built without settings keeps what it was given.
    auto kept = serializer.requestBySerializingRequest(plain, std::nullopt);
    EXPECT_FALSE(kept->HTTPShouldHandleCookies);
    EXPECT_EQ(kept->timeoutInterval, 7);
    auto defaults = serializer.requestWithMethod("GET", "http://h/x", std::nullopt);
    EXPECT_TRUE(defaults->HTTPShouldHandleCookies);
    EXPECT_EQ(defaults->deadlineInterval, URLRequest::kDefaultDeadlineInterval);

    serializer.timeoutInterval = 5;
    serializer.HTTPShouldHandleCookies = false;
    auto request = serializer.requestWithMethod("GET", "http://h/x", std::nullopt);
    EXPECT_EQ(request->timeoutInterval, 5);
    EXPECT_FALSE(request->HTTPShouldHandleCookies);
    EXPECT_EQ(request->deadlineInterval, URLRequest::kDefaultDeadlineInterval);
}

TEST(DefaultHeaders, AcceptLanguageWeightsStopAtSix) {
    EXPECT_EQ(HTTPRequestSerializer::acceptLanguageHeaderValue({"zh-Hans", "en"}), "zh-Hans;q=1, en;q=0.9");
    EXPECT_EQ(HTTPRequestSerializer::acceptLanguageHeaderValue({"a", "b", "c", "d", "e", "f", "g", "h"}),
              "a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5");
}

TEST(DefaultHeaders, PreferredLanguagesFromTheEnvironment) {
    using S = HTTPRequestSerializer;
    EXPECT_EQ(S::preferredLanguagesFromEnvironment("zh_CN:en_US:en", nullptr, nullptr, "zh_CN.UTF-8"),
              (std::vector<std::string>{"zh-Hans", "en"}));
    EXPECT_EQ(S::preferredLanguagesFromEnvironment(nullptr, nullptr, nullptr, "zh_TW.UTF-8"),
              (std::vector<std::string>{"zh-Hant"}));
    EXPECT_EQ(S::preferredLanguagesFromEnvironment("", "C", nullptr, nullptr),
              (std::vector<std::string>{"en"}));
    EXPECT_EQ(S::preferredLanguagesFromEnvironment(nullptr, "de_DE@euro", nullptr, "fr_FR"),
              (std::vector<std::string>{"de"}));
}

TEST(DefaultHeaders, UserAgentHasTheFixedShape) {
    auto agent = HTTPRequestSerializer::defaultUserAgent();
    ASSERT_TRUE(agent);
    EXPECT_TRUE(std::regex_match(*agent, std::regex(R"(BusDesk/[0-9.]+ \([^;]+; iOS [^;]+; Scale/1\.00\))")))
        << *agent;
    HTTPRequestSerializer serializer;
    EXPECT_EQ(serializer.valueForHTTPHeaderField("User-Agent"), agent);
    EXPECT_TRUE(serializer.valueForHTTPHeaderField("Accept-Language"));
}

TEST(DefaultHeaders, SettingNullRemovesAndAuthorizationHelpers) {
    HTTPRequestSerializer serializer;
    serializer.setValue(std::nullopt, "User-Agent");
    EXPECT_FALSE(serializer.valueForHTTPHeaderField("user-agent"));
    serializer.setAuthorizationHeaderFieldWithUsername("Aladdin", "open sesame");
    EXPECT_EQ(serializer.valueForHTTPHeaderField("Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    serializer.setAuthorizationHeaderFieldWithToken("t0k");
    EXPECT_EQ(serializer.valueForHTTPHeaderField("Authorization"), "Token token=\"t0k\"");
    serializer.clearAuthorizationHeader();
    EXPECT_FALSE(serializer.valueForHTTPHeaderField("Authorization"));
    EXPECT_EQ(base64Encode("a"), "YQ==");
    EXPECT_EQ(base64Encode("ab"), "YWI=");
    EXPECT_EQ(base64Encode("中"), "5Lit");
}

}  // namespace
}  // namespace busdesk
