#pragma once

// A scriptable stand-in for the cloud service and its presigned storage: an HTTP server on 127.0.0.1 at a
// port of its own choosing, running on its own threads for the life of the value. A test tells it, per method
// and path, what to answer (in turn: each request takes the next reply, the last one repeats), and reads back
// every request it received. Unscripted paths answer 404.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace TestSupport {

class LoopbackHttpService {
public:
    struct Request {
        std::string method;
        std::string target; // path and query as sent, still percent-encoded
        std::string path;   // decoded
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;     // what was read of it
        bool bodyCut = false; // the service stopped reading half-way

        // The first value of a header, compared without regard to case; empty when it is missing.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
    };

    struct Reply {
        enum class Action {
            answer,
            closeHalfway, // read half the request body, send the headers and half the body, then close
            neverAnswer,  // hold the request until the service stops
            endless,      // a chunked body that never ends, sent as fast as it is read
            trickle,      // a chunked body of one byte every `trickleEvery`, until the client or the service goes
        };
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
        Action action = Action::answer;
        std::chrono::milliseconds trickleEvery{200};

        static Reply json(int status, std::string body) {
            Reply reply;
            reply.status = status;
            reply.body = std::move(body);
            return reply;
        }
        static Reply closingHalfway(std::string body = std::string(4096, 'x')) {
            return {200, std::move(body), "application/json", {}, Action::closeHalfway};
        }
        static Reply silence() { return {200, {}, "application/json", {}, Action::neverAnswer}; }
        static Reply endless() { return {200, {}, "application/json", {}, Action::endless}; }
        static Reply trickling(std::chrono::milliseconds every) {
            return {200, {}, "application/json", {}, Action::trickle, every};
        }
    };

    LoopbackHttpService();
    ~LoopbackHttpService();
    LoopbackHttpService(const LoopbackHttpService&) = delete;
    LoopbackHttpService& operator=(const LoopbackHttpService&) = delete;

    // "http://127.0.0.1:<port>"
    std::string baseURL() const;
    int port() const { return port_; }

    // Replies to `method` on `path` (decoded, without the query), in turn.
    void script(const std::string& method, const std::string& path, std::vector<Reply> replies);
    void answer(const std::string& method, const std::string& path, Reply reply) {
        script(method, path, {std::move(reply)});
    }

    std::vector<Request> requests() const;
    std::vector<Request> requests(const std::string& method, const std::string& path) const;

private:
    struct Route {
        std::vector<Reply> replies;
        size_t next = 0;
    };

    Reply nextReply(const std::string& method, const std::string& path);
    void handle(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader* reader);
    void record(Request request);
    void holdUntilStopped();
    // Waits up to `duration`; false once the service is stopping.
    bool pauseUnlessStopped(std::chrono::milliseconds duration);
    void streamForever(httplib::Response& response, const Reply& reply);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::pair<std::string, std::string>, Route> routes_;
    std::vector<Request> requests_;
};

} // namespace TestSupport
