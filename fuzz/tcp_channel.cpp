// The channel's whole receive path over a real loopback connection: a peer sends the input and
// closes; the channel must decode what it can, hand each frame over and then report the close.
#include <asio.hpp>

#include <chrono>
#include <thread>

#include "FuzzSupport.h"
#include "network/TcpChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static asio::io_context io;
    static asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    static Network::TcpChannel channel;
    static bool closed = false;
    static bool hooked = [] {
        channel.OnDisconnect = [] { closed = true; };
        channel.OnRevData = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t flag, int32_t, int32_t, int32_t,
                               const std::string& sessionID, std::string_view payload) {
            if (flag < 0 || flag > 255 || sessionID.size() > 255) Fuzz::Fail("frame header out of range");
            if (!payload.empty() && payload.data() == nullptr) Fuzz::Fail("payload without bytes");
        };
        return true;
    }();
    (void)hooked;

    closed = false;
    channel.Connect("127.0.0.1", acceptor.local_endpoint().port());
    asio::ip::tcp::socket peer(io);
    std::error_code ec;
    // libFuzzer's time-out timer is a signal: a blocking accept it interrupts is simply tried again.
    do {
        ec.clear();
        acceptor.accept(peer, ec);
    } while (ec == asio::error::interrupted);
    if (ec) Fuzz::Fail("the channel's connection was not accepted");
    asio::write(peer, asio::buffer(data, size), ec);
    peer.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    peer.close(ec);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!closed) {
        channel.Tick(0);
        if (std::chrono::steady_clock::now() > deadline) Fuzz::Fail("the channel never reported the close");
        if (!closed) std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    channel.Close();
    return 0;
}
