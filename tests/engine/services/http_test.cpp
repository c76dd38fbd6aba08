/*
 * Tests downloads against a small local server, plus the percent encoding of text for addresses.
 * get() returns a running request at once, and the transfer advances as frames are stepped, so
 * most tests start one, step until it is done and read its state. The server answers on its own
 * thread in real time, while time-outs are counted in engine time.
 */
#include "engine/services/http.h"

#include <gtest/gtest.h>

#include "engine/services/http_test_server.h"
#include "support/headless.h"

namespace {

using eng::Http;
using eng::HttpRequest;

// Steps frames until the transfer ends or `limit` frames pass; returns the frames stepped.
int runUntilDone(testkit::Headless& h, const std::shared_ptr<HttpRequest>& r, int limit = 600) {
    // The limit keeps a transfer that never ends from hanging the test. Callers that need the end
    // for certain check isDone() or the result afterwards.
    int n = 0;
    while (!r->isDone() && n < limit) {
        h.frames(1);
        ++n;
    }
    return n;
}

TEST(HttpDownloads, BodyArrivesWithStatusAndFullProgress) {
    testkit::HttpTestServer server;
    // The fields are status, body, stall and lieAboutLength, in that order.
    server.set("/a.txt", {200, "hello there", false, false});
    testkit::Headless h;
    // The options are the time-out in seconds and the largest body accepted, in bytes.
    auto r = h.engine().system<Http>().get(server.base() + "a.txt", {1.0, 1024});
    // No frame has been stepped yet, so the request cannot have finished, however fast the server
    // is.
    EXPECT_EQ(r->state(), HttpRequest::State::Running);
    runUntilDone(h, r);
    ASSERT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(std::string(r->body().begin(), r->body().end()), "hello there");
    EXPECT_FLOAT_EQ(r->progress(), 1.0f);
    EXPECT_EQ(h.engine().system<Http>().running(), 0);
    auto traced = h.trace().recordsOf("download");
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0]["event"], "start");
    EXPECT_EQ(traced[1]["event"], "done");
    // "hello there" is 11 bytes; the traced size counts the body without its headers.
    EXPECT_EQ(traced[1]["bytes"], 11);
}

TEST(HttpDownloads, FailuresSayWhy) {
    testkit::HttpTestServer server;
    server.set("/big", {200, std::string(5000, 'x'), false, false});
    // Without a Content-Length header the size is not known beforehand, so the limit has to be
    // applied to the bytes as they arrive.
    server.set("/big-unannounced", {200, std::string(5000, 'x'), false, true});
    server.set("/gone", {404, "nope", false, false});
    server.set("/boom", {500, "oops", false, false});
    // status is 0 where no request was sent, as for the two refused schemes. A body over the limit
    // still reports the 200 that came with it.
    struct Case {
        std::string url;
        std::string errorHas;
        long status;
    } cases[] = {
        {server.base() + "gone", "HTTP status 404", 404},
        {server.base() + "boom", "HTTP status 500", 500},
        {server.base() + "big", "larger than 1000 bytes", 200},
        {server.base() + "big-unannounced", "larger than 1000 bytes", 200},
        {"file:///etc/hostname", "not an http or https address", 0},
        {"ftp://127.0.0.1/x", "not an http or https address", 0},
    };
    // One engine serves all the cases, so a failed transfer must not disturb the next one.
    testkit::Headless h;
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = h.engine().system<Http>().get(c.url, {1.0, 1000});
        runUntilDone(h, r);
        ASSERT_TRUE(r->isDone());
        EXPECT_FALSE(r->ok());
        EXPECT_NE(r->error().find(c.errorHas), std::string::npos) << r->error();
        EXPECT_EQ(r->status(), c.status);
        EXPECT_FALSE(r->timedOut());
    }
}

TEST(HttpDownloads, ClosedPortFailsWithoutWaitingForTheTimeOut) {
    // The server is destroyed at the end of the block, which closes its socket and leaves a port
    // number with no listener of ours.
    int port;
    {
        testkit::HttpTestServer gone;
        port = gone.port();
    }
    testkit::Headless h;
    auto r = h.engine().system<Http>().get("http://127.0.0.1:" + std::to_string(port) + "/x", {1.0, 1000});
    int frames = runUntilDone(h, r);
    EXPECT_FALSE(r->ok());
    EXPECT_FALSE(r->timedOut());
    // A refused connection has to be reported as soon as it is known, and as an error other than a
    // time-out.
    EXPECT_LT(frames, 60);
}

TEST(HttpDownloads, StalledServerTimesOutAtExactlyTheEngineTime) {
    testkit::HttpTestServer server;
    // The stalled answer accepts the connection and stays silent, so only the time-out can end the
    // transfer.
    server.set("/slow", {200, "", true, false});
    testkit::Headless h({.fps = 50});
    auto r = h.engine().system<Http>().get(server.base() + "slow", {1.0, 1000});
    int frames = runUntilDone(h, r);
    EXPECT_TRUE(r->timedOut());
    EXPECT_FALSE(r->ok());
    EXPECT_EQ(frames, 50);  // 1 s of 50 frames a second
    EXPECT_NE(r->error().find("no answer within 1 s"), std::string::npos) << r->error();
}

TEST(HttpDownloads, CancelEndsTheTransfer) {
    testkit::HttpTestServer server;
    server.set("/slow", {200, "", true, false});
    testkit::Headless h;
    auto& http = h.engine().system<Http>();
    // With a 5 s time-out and only two frames stepped, nothing but the cancel can end this
    // transfer.
    auto r = http.get(server.base() + "slow", {5.0, 1000});
    h.frames(2);
    http.cancel(r);
    // Checked without another frame: cancel() finishes the request before it returns.
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), "cancelled");
    EXPECT_EQ(http.running(), 0);
}

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
    // Dots and underscores stay, while slashes, spaces and the query signs are encoded. Text
    // beyond ASCII is encoded byte by byte, so the two bytes of one UTF-8 letter become "%C3%B1".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"com.maker.app_2", "com.maker.app_2"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"utm_source=woolpane&utm_campaign=moreapps", "utm_source%3Dwoolpane%26utm_campaign%3Dmoreapps"},
        {"../x?y#z", "..%2Fx%3Fy%23z"},
        {"\xC3\xB1", "%C3%B1"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(eng::percentEncode(c.in), c.out) << c.in;
}

}  // namespace
