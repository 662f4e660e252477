/*
 * Checks the HTTP building blocks one at a time, with no socket involved. It covers parsing a
 * request head into method, target, path, query and headers, form-style path decoding, reading
 * Content-Length, picking a media type from a path's ending, resource lookup, writing a response,
 * finding where a head ends in received bytes, and naming status codes. Each table-driven case
 * pairs an input with the exact output expected. It streams the input into the failure message so
 * a broken case names itself.
 */
#include "http/http_request.h"
#include "http/http_response.h"
#include "http/resource_table.h"

#include <gtest/gtest.h>

namespace lexora::http {
namespace {

TEST(ParseRequestHead, ReadsRequestLineAndHeaders) {
  // The head mixes CRLF with a bare LF line end and finishes with no terminator at all. Header
  // names are stored lower-cased and values are trimmed, so "   abc  " becomes "abc". Only the
  // path is percent-decoded: "lire%20contexte" becomes "lire contexte", while target and query
  // keep their raw escapes.
  const auto request = parseRequestHead(
      "POST /api/hote/lire%20contexte?x=1&y=%41 HTTP/1.1\r\n"
      "Host: 127.0.0.1:8080\r\n"
      "X-Lexora-Jeton:   abc  \r\n"
      "Content-Length: 2\r\n"
      "x-lexora-jeton: def\n"
      "Empty:");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->target, "/api/hote/lire%20contexte?x=1&y=%41");
  EXPECT_EQ(request->path, "/api/hote/lire contexte");
  EXPECT_EQ(request->query, "x=1&y=%41");
  ASSERT_EQ(request->headers.size(), 5u);
  EXPECT_EQ(request->headers[1].name, "x-lexora-jeton");
  EXPECT_EQ(request->headers[1].value, "abc");
  EXPECT_EQ(*request->header("x-lexora-jeton"), "def") << "the last occurrence wins";
  EXPECT_EQ(*request->header("empty"), "");
  EXPECT_EQ(request->header("X-Lexora-Jeton"), nullptr) << "lookups use lower-case names";
  EXPECT_EQ(request->header("cookie"), nullptr);
}

TEST(ParseRequestHead, RefusesMalformedHeads) {
  // Each head breaks one rule: a missing or extra request-line part, a version other than
  // HTTP/1.x, a target not starting with "/" (an absolute URL included), a '(' in the method, or a
  // control byte in the target or a value. The header rules are a line without a colon, an empty
  // name or one holding a space, whitespace before the colon, and a folded continuation line.
  const char* malformed[] = {
      "",
      "GET",
      "GET /",
      "GET / HTTP/1.1 extra",
      "GET / HTTP/2.0",
      "GET / FTP/1.1",
      "GET index.html HTTP/1.1",
      "GET http://evil.example/ HTTP/1.1",
      "G(T / HTTP/1.1",
      "GET /\x01 HTTP/1.1",
      "GET / HTTP/1.1\r\nNo colon here",
      "GET / HTTP/1.1\r\n: empty name",
      "GET / HTTP/1.1\r\nBad Name: x",
      "GET / HTTP/1.1\r\nHost : x",
      "GET / HTTP/1.1\r\nHost: a\r\n folded continuation",
      "GET / HTTP/1.1\r\nHost: a\x7f" "b",
  };
  for (const char* head : malformed) {
    EXPECT_FALSE(parseRequestHead(head).has_value()) << head;
  }
}

TEST(ParseRequestHead, AcceptsHttp10AndTabs) {
  // Tabs and runs of spaces both separate request-line parts, and a head without header lines
  // yields an empty header list.
  const auto request = parseRequestHead("HEAD\t/a.css  HTTP/1.0");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->method, "HEAD");
  EXPECT_EQ(request->path, "/a.css");
  EXPECT_TRUE(request->headers.empty());
}

TEST(FormDecodePath, DecodesLikeAFormAndRepairsUtf8) {
  struct Case {
    std::string_view encoded;
    std::string_view decoded;
  };
  // Plus becomes a space, but an escaped plus ("%2b") stays a plus, and escapes that are
  // incomplete or not hex are kept literally. After decoding, bytes that are not valid UTF-8
  // become the UTF-8 replacement character. A truncated sequence counts once, while an encoded
  // surrogate or an overlong form is replaced byte by byte, giving three and two replacements. The
  // NUL case needs an explicit length because a literal would stop at it.
  const Case cases[] = {
      {"/plain", "/plain"},
      {"/a+b", "/a b"},
      {"/%41%62", "/Ab"},
      {"/%2b", "/+"},
      {"/100%", "/100%"},
      {"/%4", "/%4"},
      {"/%zz", "/%zz"},
      {"/%C3%A9t%C3%A9", "/été"},
      {"/été", "/été"},
      {"/%FF", "/\xEF\xBF\xBD"},
      {"/%C3", "/\xEF\xBF\xBD"},
      {"/%C3x", "/\xEF\xBF\xBDx"},
      {"/%E2%82", "/\xEF\xBF\xBD"},          // a truncated sequence is one replacement
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not UTF-8
      {"/%C0%AF", "/\xEF\xBF\xBD\xEF\xBF\xBD"},  // nor an overlong form
      {"/%F0%9F%98%80", "/\xF0\x9F\x98\x80"},
      {"/%00", std::string_view("/\0", 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formDecodePath(c.encoded), c.decoded) << c.encoded;
  }
}

TEST(ParseContentLength, TakesDigitsWithAnOptionalPlus) {
  struct Case {
    std::string_view value;
    std::optional<std::uint64_t> length;
  };
  // Leading zeros and one leading plus are accepted. The largest uint64 value parses, and one more
  // overflows to nullopt, as do empty text, a lone plus, a minus sign, inner spaces and trailing
  // letters.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-1", std::nullopt},
      {"4 2", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseContentLength(c.value), c.length) << c.value;
  }
}

TEST(MediaTypeFor, FollowsTheEndingInLowerCase) {
  struct Case {
    std::string_view path;
    std::string_view type;
  };
  // The ending after the last dot picks the type, compared case-insensitively. So "app.js.map" is
  // JSON, while "archive.tar.gz" and the dotless "/html" fall back to application/octet-stream.
  // Text types carry charset=utf-8.
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/INDEX.HTML", "text/html; charset=utf-8"},
      {"/assets/app.js", "application/javascript; charset=utf-8"},
      {"/assets/app.mjs", "application/javascript; charset=utf-8"},
      {"/assets/app.css", "text/css; charset=utf-8"},
      {"/icones/compte.svg", "image/svg+xml"},
      {"/logo.png", "image/png"},
      {"/photo.JPG", "image/jpeg"},
      {"/photo.jpeg", "image/jpeg"},
      {"/manifest.json", "application/json; charset=utf-8"},
      {"/police.woff2", "font/woff2"},
      {"/favicon.ico", "image/x-icon"},
      {"/police.woff", "font/woff"},
      {"/assets/Roboto-Regular-a1b2.ttf", "font/ttf"},
      {"/police.OTF", "font/otf"},
      {"/image.webp", "image/webp"},
      {"/image.gif", "image/gif"},
      {"/assets/app.js.map", "application/json; charset=utf-8"},
      {"/robots.txt", "text/plain; charset=utf-8"},
      {"/site.webmanifest", "application/manifest+json"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/html", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mediaTypeFor(c.path), c.type) << c.path;
  }
}

TEST(FindResource, MatchesTheWholePathOnly) {
  // Lookup needs the exact stored path: a prefix, or the path without its leading slash, finds
  // nothing, and an empty table gives nullptr.
  const Resource files[] = {{"/index.html", "page"}, {"/assets/app.js", "code"}};
  ASSERT_NE(findResource(files, "/assets/app.js"), nullptr);
  EXPECT_EQ(findResource(files, "/assets/app.js")->bytes, "code");
  EXPECT_EQ(findResource(files, "/assets/app"), nullptr);
  EXPECT_EQ(findResource(files, "assets/app.js"), nullptr);
  EXPECT_EQ(findResource({}, "/index.html"), nullptr);
}

TEST(SerializeResponse, WritesOnePieceWithItsLength) {
  HttpResponse response{.status = 404,
                        .contentType = std::string(kJsonType),
                        .body = "{\"é\":1}",
                        .extraHeaders = {{"Allow", "POST"}}};
  // Header order is fixed: Content-Type, Content-Length, Cache-Control: no-store, extra headers,
  // then Connection: close. Content-Length counts bytes, not characters: {"é":1} is 8 because é
  // takes two bytes in UTF-8.
  EXPECT_EQ(serializeResponse(response),
            "HTTP/1.1 404 Not Found\r\n"
            "Content-Type: application/json; charset=utf-8\r\n"
            "Content-Length: 8\r\n"
            "Cache-Control: no-store\r\n"
            "Allow: POST\r\n"
            "Connection: close\r\n"
            "\r\n"
            "{\"é\":1}");
}

TEST(SerializeResponse, AHeadAnswerKeepsTheLengthAndDropsTheBody) {
  // With the other fields defaulted, the status is 200 and the type text/plain. omitBody drops the
  // six body bytes, yet Content-Length still reports 6, as a HEAD answer needs.
  HttpResponse response{.body = "<html>", .omitBody = true};
  EXPECT_EQ(serializeResponse(response),
            "HTTP/1.1 200 OK\r\n"
            "Content-Type: text/plain\r\n"
            "Content-Length: 6\r\n"
            "Cache-Control: no-store\r\n"
            "Connection: close\r\n"
            "\r\n");
}

TEST(FindHeadEnd, AcceptsBareLineFeeds) {
  struct Case {
    std::string_view received;
    std::optional<std::pair<std::size_t, std::size_t>> end;  // head length, body start
  };
  // headLength stops just before the newline that ends the last header line, and bodyStart follows
  // the blank line. In the first case that newline is at index 24, so the head keeps the line's
  // \r, and the body starts at 27. With bare LFs the values are 22 and 24, and a blank line
  // written as \r\n moves bodyStart to 25. No blank line, a trailing lone \r, or empty input give
  // nullopt.
  const Case cases[] = {
      {"GET / HTTP/1.1\r\nHost: h\r\n\r\nbody", std::pair<std::size_t, std::size_t>{24, 27}},
      {"GET / HTTP/1.1\nHost: h\n\nbody", std::pair<std::size_t, std::size_t>{22, 24}},
      {"GET / HTTP/1.1\nHost: h\n\r\nbody", std::pair<std::size_t, std::size_t>{22, 25}},
      {"GET / HTTP/1.1\r\nHost: h\r\n", std::nullopt},
      {"GET / HTTP/1.1\r\nHost: h\r\n\r", std::nullopt},
      {"GET / HTTP/1.1\r\nX: a\rb\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto end = findHeadEnd(c.received);
    ASSERT_EQ(end.has_value(), c.end.has_value()) << c.received;
    if (end) {
      EXPECT_EQ(end->headLength, c.end->first) << c.received;
      EXPECT_EQ(end->bodyStart, c.end->second) << c.received;
    }
  }
  // Searching on from where the last search stopped finds an end that
  // straddles the two pieces.
  EXPECT_TRUE(findHeadEnd("GET / HTTP/1.1\r\n\r\n", 16).has_value());
  // The offset may land inside the end sequence: with offset 16 the CRLF end begins at 15, and
  // with offset 15 the LF end begins at 14. So the search has to reach back before the given
  // offset.
  EXPECT_TRUE(findHeadEnd("GET / HTTP/1.1\n\n", 15).has_value());
}

TEST(ReasonPhrase, NamesTheKnownCodesOnly) {
  struct Case {
    int status;
    std::string_view reason;
  };
  // An unknown code such as 418 gets the same phrase as 500.
  const Case cases[] = {
      {200, "OK"},           {204, "No Content"},         {400, "Bad Request"},
      {401, "Unauthorized"}, {403, "Forbidden"},          {404, "Not Found"},
      {405, "Method Not Allowed"}, {409, "Conflict"},     {413, "Content Too Large"},
      {411, "Length Required"}, {431, "Request Header Fields Too Large"}, {501, "Not Implemented"},
      {503, "Service Unavailable"},
      {500, "Internal Server Error"}, {418, "Internal Server Error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reasonPhrase(c.status), c.reason) << c.status;
  }
  // plainStatus builds a text/plain response whose body is the reason phrase.
  EXPECT_EQ(plainStatus(405).body, "Method Not Allowed");
  EXPECT_EQ(plainStatus(405).contentType, "text/plain");
}

}  // namespace
}  // namespace lexora::http
