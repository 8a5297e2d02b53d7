#pragma once
// One framed TCP connection to the game server. The connect and its timer run on the one socket
// thread, whose completions only post commands into the channel's queue. Once connected, Tick
// sends and receives on the socket itself without blocking, trying a pending operation again every
// Tick, and posts their results into the same queue. Everything else (state, callbacks, the codec)
// happens in Tick on the main thread.
#include <asio/ip/address.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/util/ConcurrentQueue.h"
#include "engine/util/RingQueue.h"
#include "lua/HostClass.h"
#include "network/ByteChunk.h"

namespace Network {

class TcpStreamCoDec;

enum class ConnectionState { STOPPED = 0, CONNECTING = 1, CONNECTED = 2 };

struct SocketCommand {
    enum class Type {
        NOP = 0,
        SEND_DATA = 1,
        RECEIVE_DATA = 2,
        SEND_EXCEPTION = 3,
        RECEIVE_EXCEPTION = 4,
        ON_CONNECT_FINISH = 5,
        ON_CONNECT_FAILED = 6,
        ON_SERVER_ACTIVE_CLOSE = 7,
        CONNECT_TIMEOUT = 8,
    };
    Type DataType = Type::NOP;
    ByteChunk Data;            // received bytes
    int32_t SendBytesNum = 0;  // bytes sent
    std::error_code Exception;
    uint64_t Socket = 0;  // the socket whose operation posted it
};

class TcpChannel {
public:
    static constexpr int32_t ConnectTimeout = 5;  // seconds

    using OnRevDataDelegate = std::function<void(int32_t userID, int32_t msgID, int32_t roomeID, int32_t requestID,
                                                 int32_t sequence, int32_t flag, int32_t apkVersion,
                                                 int32_t resVersion, int32_t dataVersion,
                                                 const std::string& sessionID, std::string_view data)>;

    TcpChannel();
    TcpChannel(std::string host, int32_t port, std::string tag);
    ~TcpChannel();
    TcpChannel(const TcpChannel&) = delete;
    TcpChannel& operator=(const TcpChannel&) = delete;

    std::string tag;
    int32_t port = 0;
    std::string host;

    std::function<void(bool)> OnConnectFinish;
    std::function<void()> OnDisconnect;
    std::function<void()> OnChannelError;  // for the scripts; the channel never calls it
    OnRevDataDelegate OnRevData;

    // Starts connecting when STOPPED; otherwise does nothing. Name resolution happens here, and its
    // failure (or a socket that cannot be made) is thrown to the caller with the channel left STOPPED.
    void Connect();
    void Connect(const std::string& host, int32_t port);
    // Queues one frame while CONNECTING or CONNECTED; sends nothing while STOPPED. A session id over
    // 255 bytes does not fit the frame and is refused with Engine::ArgumentError.
    void Send(int32_t UserID, int32_t MsgID, int32_t RoomID, int32_t RequestID, const std::string& SessionID,
              uint8_t flag, int32_t sequence, int32_t apkVersion, int32_t resVersion, int32_t dataVersion,
              std::string_view _data = {});
    // Pops the next decoded frame; its payload is left at recvMsgContent().
    bool Receive(int32_t& userID, int32_t& msgID, int32_t& roomID, int32_t& requestID, int32_t& sequence,
                 int32_t& flag, int32_t& apkVersion, int32_t& resVersion, int32_t& dataVersion,
                 std::string& sessionID, int32_t& length);
    const uint8_t* recvMsgContent() const { return _recvMsgContent.data(); }
    size_t recvMsgContentLength() const { return _recvMsgContent.size(); }

    void Tick(float deltaTime);
    void Close();
    bool IsConnected() const { return _state == ConnectionState::CONNECTED; }
    ConnectionState state() const { return _state; }

    // The last IPv6 address if there is one, else the first IPv4 one; Engine::ArgumentError if neither.
    static asio::ip::address GetTrueIp(const std::vector<asio::ip::address>& addresses);

    // Shortens the connect timeout for tests; the product always waits ConnectTimeout seconds.
    void SetConnectTimeoutForTest(std::chrono::milliseconds timeout) { _connectTimeout = timeout; }

    struct SocketState;
    // Two producers (the socket thread and Tick), one consumer (Tick).
    using CommandQueue = Engine::ConcurrentQueue<SocketCommand>;

private:
    void Handle(SocketCommand& cmd);
    void HandleSent(const SocketCommand& cmd);
    void HandleReceived(SocketCommand& cmd);
    void TakeConnection();
    void CloseAndTellDisconnect(const std::string& why);
    void CloseAndTellConnectFailed(const std::string& error);
    void BeginSend();
    void PollSend();
    void BeginReceive();
    void PollReceive();

    std::shared_ptr<SocketState> _socket;
    std::optional<Engine::RingQueue<ByteChunk>> _sendQueue;
    ByteChunk _currentDataPackage;
    int32_t _currentSendPos = 0;
    uint64_t _currentSendSocket = 0;  // the connection that _currentSendPos counts for
    bool _sendingOp = false;    // a send begun and not yet handled
    bool _sendWaiting = false;  // and the socket has taken nothing of it yet: each Tick tries again
    bool _receivingOp = false;     // a receive begun and not yet handled
    bool _receiveWaiting = false;  // and it has no result yet: each Tick tries it again
    std::unique_ptr<TcpStreamCoDec> _streamCoDec;
    std::vector<uint8_t> _recvMsgContent;
    std::string _recvSessionID;  // reused by Tick, so a long session id is not allocated per frame
    std::shared_ptr<CommandQueue> _socketCommandQueue;
    ConnectionState _state = ConnectionState::STOPPED;
    std::chrono::milliseconds _connectTimeout{ConnectTimeout * 1000};
};

}  // namespace Network

LUA_HOST_CLASS(Network::TcpChannel);
