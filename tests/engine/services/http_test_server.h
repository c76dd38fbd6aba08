/*
 * Listens on a free loopback port and answers each connection in turn on its own thread. The test
 * registers answers with set(), the thread looks them up by path, and one mutex guards both the
 * answers and the list of requests. The destructor stops and joins the thread before it closes any
 * socket, which is why the thread can use the sockets without a lock.
 */
#pragma once
// A tiny HTTP/1.0 server on 127.0.0.1 for download tests: fixed answers by path, run on a thread
// of the test (the game code stays single-threaded).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

// Cannot be copied, because the thread holds this and the object owns its sockets.
class HttpTestServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool stall = false;          // accept and never answer
        bool lieAboutLength = false;  // no Content-Length header
    };

    HttpTestServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        // getsockname below reads back which one it was.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, when the socket is listening and the port is known. A client that connects
        // before the first accept waits in the listen queue.
        thread_ = std::thread([this] { loop(); });
    }
    ~HttpTestServer() {
        // The loop sees the flag within about 20 ms when idle, or after the connection it is
        // serving. Only after the join may held_ and fd_ be touched here.
        stop_ = true;
        thread_.join();
        for (int c : held_) ::close(c);
        ::close(fd_);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // Ends in a slash, so callers append "a.txt" and not "/a.txt". The paths given to set() do
    // start with the slash.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void set(const std::string& path, Answer a) {
        // Answers may be added or replaced while the server runs.
        std::lock_guard<std::mutex> l(m_);
        answers_[path] = std::move(a);
    }
    // Paths asked for, in order.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }

private:
    void loop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The short wait bounds how long the destructor has to wait, since a plain accept
            // could block for ever.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            serve(c);
        }
    }
    void serve(int c) {
        std::string req;
        char buf[2048];
        // Reads up to the blank line that ends the headers. 64 KiB of input or 2 s of silence also
        // ends it, so a broken client cannot hold the thread.
        while (req.find("\r\n\r\n") == std::string::npos && req.size() < 65536) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, size_t(n));
        }
        std::string path;
        // Takes the text between the first two spaces. In "GET /a.txt HTTP/1.1" they are at 3 and
        // 10, so 6 characters from index 4 give "/a.txt".
        if (auto sp = req.find(' '); sp != std::string::npos) {
            auto sp2 = req.find(' ', sp + 1);
            path = req.substr(sp + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp - 1);
        }
        Answer a{404, "not found", false, false};
        {
            // The answer is copied under the lock and sent after it is released, so slow sending
            // does not block set() or requests().
            std::lock_guard<std::mutex> l(m_);
            requests_.push_back(path);
            if (auto it = answers_.find(path); it != answers_.end()) a = it->second;
        }
        if (a.stall) {
            // The socket stays open until the destructor. Closing it now would show the client an
            // ended connection instead of silence.
            held_.push_back(c);
            return;
        }
        std::string head = "HTTP/1.0 " + std::to_string(a.status) + " X\r\nConnection: close\r\n";
        // Without this header the client learns the end of the body only from the closing of the
        // connection.
        if (!a.lieAboutLength) head += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        head += "\r\n";
        std::string all = head + a.body;
        size_t off = 0;
        while (off < all.size()) {
            // send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a client
            // that has hung up, as after a body over its limit, into an error return instead of a
            // signal that would end the test process.
            ssize_t n = ::send(c, all.data() + off, all.size() - off, MSG_NOSIGNAL);
            if (n <= 0) break;
            off += size_t(n);
        }
        ::close(c);
    }

    int fd_ = -1;
    int port_ = 0;
    // Atomic because the test thread sets it while the server thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex m_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requests_;
    std::vector<int> held_;
};

}  // namespace testkit
