#include "base/url.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/text/unicode.h"

namespace tovu::url {
namespace {

std::string shown(std::string_view text) { return testing::PrintToString(std::string(text)); }

struct HrefCase {
  std::string_view input;
  std::string_view href;
};

// Every output is also read back: a serialised URL parses to itself.
void expect_hrefs(std::initializer_list<HrefCase> cases) {
  for (const HrefCase& c : cases) {
    const Result<Url> url = parse(c.input);
    ASSERT_TRUE(url.has_value()) << shown(c.input) << ": " << url.error().message;
    EXPECT_EQ(url->href(), c.href) << shown(c.input);
    const Result<Url> again = parse(url->href());
    ASSERT_TRUE(again.has_value()) << shown(c.href);
    EXPECT_EQ(*again, *url) << shown(c.href);
  }
}

TEST(Parse, CleansInputAndLowerCasesSchemeAndHost) {
  expect_hrefs({
      {"http://example.com/a\\b\\c", "http://example.com/a/b/c"},
      {"https:\\\\example.com\\x", "https://example.com/x"},
      {"  \t http://exa\tmple.com/p\na\rth?q\n#f \x01", "http://example.com/path?q#f"},
      {"HTTP://EXAMPLE.COM/Path", "http://example.com/Path"},
      {"http:example.com/x", "http://example.com/x"},
      {"http:////example.com/", "http://example.com/"},
      {"http://example.com", "http://example.com/"},
      {"http://example.com./", "http://example.com./"},
      {"http://ex_ample.a..b/", "http://ex_ample.a..b/"},
      {"http://h/\xFF", "http://h/%EF%BF%BD"},  // ill-formed UTF-8 reads as U+FFFD
  });
}

TEST(Parse, DropsDefaultPorts) {
  expect_hrefs({
      {"http://h:80/", "http://h/"},
      {"https://h:443/", "https://h/"},
      {"ws://h:80/", "ws://h/"},
      {"wss://h:443/", "wss://h/"},
      {"ftp://h:21/", "ftp://h/"},
      {"http://h:0080/", "http://h/"},
      {"http://h:/", "http://h/"},
      {"http://h:443/", "http://h:443/"},
      {"https://h:80/", "https://h:80/"},
      {"http://h:0/", "http://h:0/"},
      {"http://h:65535", "http://h:65535/"},
      {"foo://h:80/", "foo://h:80/"},
  });
}

TEST(Parse, ReadsEveryIpv4Form) {
  expect_hrefs({
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0177.0.0.1/", "http://127.0.0.1/"},
      {"http://0X7F.00.0x0.1/", "http://127.0.0.1/"},
      {"http://0300.0250.1/", "http://192.168.0.1/"},
      {"http://192.168.257/", "http://192.168.1.1/"},
      {"http://4294967295/", "http://255.255.255.255/"},
      {"http://1.2.3.4./", "http://1.2.3.4/"},
      {"http://0x/", "http://0.0.0.0/"},
      {"http://%30x7f.1/", "http://127.0.0.1/"},
      {"http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", "http://127.0.0.1/"},  // full-width digits
      // Not ending in a number: a domain name.
      {"http://1.2.3.foo/", "http://1.2.3.foo/"},
      {"http://foo.1x/", "http://foo.1x/"},
      // Only special schemes have IPv4 hosts.
      {"foo://0x7f.1/", "foo://0x7f.1/"},
  });
}

TEST(Parse, WritesIpv6Compressed) {
  expect_hrefs({
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
      {"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},  // the first longest run
      {"http://[2001:db8:0:0:0:1:0:0]/", "http://[2001:db8::1:0:0]/"},
      {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
      {"http://[1:0::]/", "http://[1::]/"},
      {"http://[::]/", "http://[::]/"},
      {"http://[0001:0db8:0:1:0:0:0:0]:8080/x", "http://[1:db8:0:1::]:8080/x"},
      {"http://[1:2:3:4:5:6:7:0]/", "http://[1:2:3:4:5:6:7:0]/"},  // one zero group stays
      {"foo://[::1]/", "foo://[::1]/"},
  });
}

TEST(Parse, MapsInternationalAndPercentEncodedDomains) {
  expect_hrefs({
      {"http://Bücher.example/", "http://xn--bcher-kva.example/"},
      {"http://B%C3%BCcher.example/", "http://xn--bcher-kva.example/"},
      {"http://xn--BCHER-kva.example/", "http://xn--bcher-kva.example/"},
      {"http://faß.de/", "http://xn--fa-hia.de/"},  // not the transitional "fass.de"
      {"http://ＥＸＡＭＰＬＥ.com/", "http://example.com/"},
      {"http://%65xample.COM/", "http://example.com/"},
      {"http://-x-.example/", "http://-x-.example/"},  // no hyphen checks
      // Opaque hosts of other schemes keep their case and are percent-encoded.
      {"foo://EXAMPLE/", "foo://EXAMPLE/"},
      {"foo://ü/", "foo://%C3%BC/"},
  });
}

TEST(Parse, KeepsAndEncodesUserInformation) {
  expect_hrefs({
      {"http://user:pass@host/", "http://user:pass@host/"},
      {"http://us er:p@ss@host/", "http://us%20er:p%40ss@host/"},  // the last "@" ends it
      {"http://a:b:c@h/", "http://a:b%3Ac@h/"},
      {"http://ü;[x]@h/", "http://%C3%BC%3B%5Bx%5D@h/"},
      {"http://:@host/", "http://host/"},
      {"http://@host/", "http://host/"},
      {"http://u:@h/", "http://u@h/"},
      {"http://:p@h/", "http://:p@h/"},
      {"http://u@h:8080/", "http://u@h:8080/"},
      {"http://a/b@c/", "http://a/b@c/"},  // after the host "@" is part of the path
  });
}

TEST(Parse, ResolvesDotSegmentsAndEncodesPaths) {
  expect_hrefs({
      {"http://h/a/./b/../c", "http://h/a/c"},
      {"http://h/a/%2e%2E/b/%2E", "http://h/b/"},
      {"http://h/a/.%2e/b", "http://h/b"},
      {"http://h/../../x", "http://h/x"},
      {"http://h/a/..", "http://h/"},
      {"http://h/a/.", "http://h/a/"},
      {"http://h/a/..?q", "http://h/?q"},
      {"http://h/..a/a..", "http://h/..a/a.."},
      {"http://h/a//b", "http://h/a//b"},
      {"http://h/a b", "http://h/a%20b"},
      {"http://h/ü", "http://h/%C3%BC"},
      {"http://h/%zz%41", "http://h/%zz%41"},  // escapes are kept, never decoded
      {"http://h/a\"<>`{}|", "http://h/a%22%3C%3E%60%7B%7D|"},
      {"foo://h/a\\b/../c", "foo://h/c"},  // no backslash rule for other schemes
      {"foo://h/../x", "foo://h/x"},
      {"foo:/a/../b", "foo:/b"},
      {"foo:/.//x", "foo:/.//x"},  // "/." keeps the empty first segment from reading as a host
      {"foo://h", "foo://h"},
      {"foo://", "foo://"},
  });
}

TEST(Parse, EncodesQueryAndFragment) {
  expect_hrefs({
      {"http://h/?a b'c\"<>#f g`\"", "http://h/?a%20b%27c%22%3C%3E#f%20g%60%22"},
      {"foo://h/?a'b", "foo://h/?a'b"},  // "'" is encoded only for special schemes
      {"http://h?q", "http://h/?q"},
      {"http://h/?#", "http://h/?#"},
      {"http://h/?ü", "http://h/?%C3%BC"},
      {"http://h/?q?r#?#", "http://h/?q?r#?#"},
  });
}

TEST(Parse, FileUrls) {
  expect_hrefs({
      {"file:///C:/x/../..", "file:///C:/"},  // ".." stops at the drive letter
      {"file://localhost/etc/x", "file:///etc/x"},
      {"file:/x", "file:///x"},
      {"file:c:\\x", "file:///c:/x"},
      {"file://C|/x", "file:///C:/x"},
      {"FILE://Host/x", "file://host/x"},
  });
}

TEST(Parse, OpaquePaths) {
  expect_hrefs({
      {"mailto:a@b", "mailto:a@b"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"MAILTO:A@B?Subject=Hi There", "mailto:A@B?Subject=Hi%20There"},
      {"mailto:a b", "mailto:a b"},
      {"mailto:a  ?x", "mailto:a %20?x"},  // only the space before "?" or "#"
      {"javascript:alert('ü')", "javascript:alert('%C3%BC')"},
      {"data:a\x01" "b", "data:a%01b"},
      {"foo:", "foo:"},
  });
}

TEST(Parse, ComponentsHoldTheSerialisedParts) {
  const Result<Url> url = parse("HTTPS://User:P%40ss@Bücher.example:8443/a b/../c?x=1 2#Frag");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "User");
  EXPECT_EQ(url->password, "P%40ss");
  EXPECT_EQ(url->host, "xn--bcher-kva.example");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/c");
  EXPECT_FALSE(url->opaque_path);
  EXPECT_EQ(url->query, "x=1%202");
  EXPECT_EQ(url->fragment, "Frag");
  EXPECT_TRUE(url->is_special());

  const Result<Url> mail = parse("mailto:a@b");
  ASSERT_TRUE(mail.has_value());
  EXPECT_EQ(mail->host, std::nullopt);
  EXPECT_EQ(mail->path, "a@b");
  EXPECT_TRUE(mail->opaque_path);
  EXPECT_EQ(mail->query, std::nullopt);
  EXPECT_EQ(mail->fragment, std::nullopt);

  const Result<Url> file = parse("file:///x");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->host, "");  // present but empty

  // The hosts the calendar address allows over plain http.
  EXPECT_EQ(parse("http://LOCALHOST:8080/cal.ics")->host, "localhost");
  EXPECT_EQ(parse("http://[0::1]/cal.ics")->host, "[::1]");
  EXPECT_EQ(parse("http://127.1/cal.ics")->host, "127.0.0.1");
  EXPECT_EQ(parse("http://h:80")->port, std::nullopt);
}

TEST(Parse, RefusesWhatBrowsersRefuse) {
  struct Case {
    std::string_view input;
    std::string_view fault;
  };
  const Case cases[] = {
      {"not a url", "missing-scheme-non-relative-URL"},
      {"", "missing-scheme-non-relative-URL"},
      {" \t ", "missing-scheme-non-relative-URL"},
      {"example.com", "missing-scheme-non-relative-URL"},
      {"//host/path", "missing-scheme-non-relative-URL"},
      {"/v1/audio", "missing-scheme-non-relative-URL"},
      {"1http://x/", "missing-scheme-non-relative-URL"},
      {"http://", "host-missing"},
      {"http:///", "host-missing"},
      {"http://?q", "host-missing"},
      {"http://:80/", "host-missing"},
      {"https://user@/", "host-missing"},
      {"http://user:pw@", "host-missing"},
      {"http://h:65536/", "port-out-of-range"},
      {"http://h:99999999999999999999/", "port-out-of-range"},
      {"http://h:8a/", "port-invalid"},
      {"http://h:-1/", "port-invalid"},
      {"foo://h:x", "port-invalid"},
      {"http://4294967296/", "IPv4-out-of-range-part"},
      {"http://999999999999999999999/", "IPv4-out-of-range-part"},
      {"http://256.0.0.1/", "IPv4-out-of-range-part"},
      {"http://1.2.3.256/", "IPv4-out-of-range-part"},
      {"http://1.2.65536/", "IPv4-out-of-range-part"},
      {"http://1.2.3.4.5/", "IPv4-too-many-parts"},
      {"http://09.1/", "IPv4-non-numeric-part"},
      {"http://foo.09/", "IPv4-non-numeric-part"},
      {"http://foo.0x/", "IPv4-non-numeric-part"},
      {"http://[::1/", "IPv6-unclosed"},
      {"http://[::1]x/", "IPv6-unclosed"},
      {"http://[]/", "IPv6-too-few-pieces"},
      {"http://[1:2]/", "IPv6-too-few-pieces"},
      {"http://[1:2:3:4:5:6:7:8:9]/", "IPv6-too-many-pieces"},
      {"http://[1::2::3]/", "IPv6-multiple-compression"},
      {"http://[:1]/", "IPv6-invalid-compression"},
      {"http://[1:]/", "IPv6-invalid-code-point"},
      {"http://[g::1]/", "IPv6-invalid-code-point"},
      {"http://[12345::]/", "IPv6-invalid-code-point"},
      {"http://[::1.2.3]/", "IPv4-in-IPv6-too-few-parts"},
      {"http://[::1.2.3.256]/", "IPv4-in-IPv6-out-of-range-part"},
      {"http://[::01.2.3.4]/", "IPv4-in-IPv6-invalid-code-point"},
      {"http://[1:2:3:4:5:6:7:1.2.3.4]/", "IPv4-in-IPv6-too-many-pieces"},
      {"http://a b/", "domain-invalid-code-point"},
      {"http://a<b/", "domain-invalid-code-point"},
      {"http://a^b/", "domain-invalid-code-point"},
      {"http://a|b/", "domain-invalid-code-point"},
      {"http://a%20b/", "domain-invalid-code-point"},
      {"http://a%25b/", "domain-invalid-code-point"},
      {"http://%zz/", "domain-invalid-code-point"},
      {"http://a%00b/", "domain-invalid-code-point"},
      {"http://a\x7f/", "domain-invalid-code-point"},
      {"http://ex\u200Dample/", "domain-to-ASCII"},        // a joiner out of context
      {"http://\xD7\x90" "b.example/", "domain-to-ASCII"},  // right-to-left label with a Latin letter
      {"http://xn--a.com/", "domain-to-ASCII"},             // punycode of a control character
      {"http://%FF/", "domain-to-ASCII"},
      {"http://\xFF/", "domain-to-ASCII"},
      {"foo://a b/", "host-invalid-code-point"},
      {"foo://a^b/", "host-invalid-code-point"},
  };
  for (const Case& c : cases) {
    const Result<Url> url = parse(c.input);
    ASSERT_FALSE(url.has_value()) << shown(c.input) << " gave " << url->href();
    EXPECT_EQ(url.error().message, "invalid URL: " + std::string(c.fault)) << shown(c.input);
  }
}

TEST(Origin, IsTheTupleOriginOfNetworkSchemes) {
  struct Case {
    std::string_view input;
    std::optional<std::string_view> origin;
  };
  const Case cases[] = {
      {"http://host:8080", "http://host:8080"},
      {"https://host:443/", "https://host"},
      {"ftp://example.com/x", "ftp://example.com"},
      {"ws://h:81/", "ws://h:81"},
      {"wss://h/", "wss://h"},
      {"http://user:pass@Example.COM/p?q#f", "http://example.com"},
      {"http://[::1]:3000/", "http://[::1]:3000"},
      {"https://Bücher.example/", "https://xn--bcher-kva.example"},
      {"mailto:a@b", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"file:///x", std::nullopt},
      {"foo://h/", std::nullopt},
  };
  for (const Case& c : cases) {
    const Result<Url> url = parse(c.input);
    ASSERT_TRUE(url.has_value()) << shown(c.input);
    EXPECT_EQ(url->origin(), c.origin) << shown(c.input);
  }
}

// What the speech settings' origin of a service address asks for: trimmed of
// Unicode white space, parsed, http or https with a host, its origin.
std::optional<std::string> origin_of_url(std::string_view text) {
  const Result<Url> url = parse(text::trim(text));
  if (!url || (url->scheme != "http" && url->scheme != "https") || url->host.value_or("").empty()) return std::nullopt;
  return url->origin();
}

TEST(Origin, OfAServiceAddress) {
  EXPECT_EQ(origin_of_url("\xE3\x80\x80 https://API.Example.com:443/v1/ \xC2\xA0"), "https://api.example.com");
  EXPECT_EQ(origin_of_url("http://localhost:8080/v1"), "http://localhost:8080");
  EXPECT_EQ(origin_of_url("https://user:pw@h/x?y#z"), "https://h");
  EXPECT_EQ(origin_of_url("ftp://example.com/"), std::nullopt);
  EXPECT_EQ(origin_of_url("ws://example.com/"), std::nullopt);
  EXPECT_EQ(origin_of_url("/v1/audio/speech"), std::nullopt);
  EXPECT_EQ(origin_of_url("not a url"), std::nullopt);
  EXPECT_EQ(origin_of_url("https://"), std::nullopt);
}

}  // namespace
}  // namespace tovu::url
