/*
 * Checks the wire format of messages, the lookup of response types by number, and the result JSON
 * of thread events. A small request and response class built on the network bases write and read
 * the same three fields in the same order, so the bytes one produces can be fed to the other. The
 * factory test changes a static map and empties it again before it ends.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/BigEndian.h"
#include "engine/Log.h"
#include "network/AbstractThreadEvent.h"
#include "network/BaseRequest.h"
#include "network/BaseResponse.h"
#include "network/ResponseFactory.h"
#include "network/ThreadEventType.h"

namespace {

// A message with two strings and a number, the way a message class would build on the bases.
class NameRequest : public Network::BaseRequest {
public:
    int32_t GetReqType() override { return 42; }
    void WriteData(Engine::BigEndianWriter& bw) override {
        _WriteString(bw, "h\u00E9llo");
        _WriteString(bw, "");
        bw.WriteInt32(7);
    }
    // Forwards to the inherited helper so that the test can call it from outside the class.
    static void Append(std::vector<uint8_t>& ms, const std::vector<uint8_t>& bs) { _WriteBytesToMS(ms, bs); }
};

class NameResponse : public Network::BaseResponse {
public:
    // The reads must follow the order of the writes in NameRequest, since the bytes carry no field
    // names or lengths.
    void Read(Engine::BigEndianReader& br) override {
        first = _ReadString(br);
        second = _ReadString(br);
        number = br.ReadInt32();
    }
    std::string first, second;
    int32_t number = 0;
};

TEST(MessageSkeletonTest, StringsTravelAsUtf8WithAZeroByte) {
    std::vector<uint8_t> bytes;
    Engine::BigEndianWriter bw(bytes);
    NameRequest request;
    EXPECT_EQ(request.GetReqType(), 42);
    request.WriteData(bw);
    // The accented letter takes two bytes, C3 A9. The empty string is just its closing 0, and the
    // number 7 fills four bytes, highest first: 6 + 1 + 1 + 4 = 12 bytes.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'h', 0xC3, 0xA9, 'l', 'l', 'o', 0, 0, 0, 0, 0, 7}));

    Engine::BigEndianReader br(bytes);
    NameResponse response;
    response.Read(br);
    EXPECT_EQ(response.first, "h\u00E9llo");
    EXPECT_EQ(response.second, "");
    EXPECT_EQ(response.number, 7);

    // A string without its 0 byte runs into the end.
    const std::vector<uint8_t> cut{'a', 'b'};
    Engine::BigEndianReader short_(cut);
    // The very first string finds no end in the two bytes, so the reader throws instead of
    // returning "ab".
    EXPECT_THROW(response.Read(short_), std::out_of_range);

    std::vector<uint8_t> ms{1};
    NameRequest::Append(ms, {2, 3});
    EXPECT_EQ(ms, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(MessageSkeletonTest, TheBasesWriteAndReadNothing) {
    std::vector<uint8_t> bytes;
    Engine::BigEndianWriter bw(bytes);
    Network::BaseRequest request;
    EXPECT_EQ(request.GetReqType(), 0);
    request.WriteData(bw);
    EXPECT_TRUE(bytes.empty());

    const std::vector<uint8_t> data{1, 2};
    Engine::BigEndianReader br(data);
    Network::BaseResponse().Read(br);
    // The position still at 0 shows that the base left both bytes unread.
    EXPECT_EQ(br.position(), 0u);
}

TEST(MessageSkeletonTest, ResponseFactoryMakesOnlyMappedTypes) {
    Engine::LogCapture log;
    // An unmapped number yields null and one error in the log, not an exception.
    EXPECT_EQ(Network::ResponseFactory::CreateResponse(7), nullptr);
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Response type 7 not found");
    EXPECT_EQ(entries[0].level, Engine::LogLevel::Error);

    // The map holds functions that make a fresh object, so a type is registered by adding one
    // under its number.
    Network::ResponseFactory::IdToType[7] = [] { return std::make_unique<NameResponse>(); };
    auto made = Network::ResponseFactory::CreateResponse(7);
    // The map is static and would carry this entry into other tests. The object is already made
    // and owned by "made", so clearing does not touch it.
    Network::ResponseFactory::IdToType.clear();
    EXPECT_NE(dynamic_cast<NameResponse*>(made.get()), nullptr);
    // Still the one entry from before: a successful lookup adds no error.
    EXPECT_EQ(log.Entries().size(), 1u);
}

class ProbeEvent : public HostFramework::AbstractThreadEvent {
public:
    ProbeEvent() : AbstractThreadEvent(HostFramework::ThreadEventType::DOWNLOAD) {}
};

TEST(AbstractThreadEventTest, KeyAndResultJson) {
    ProbeEvent event;
    EXPECT_EQ(event.Key, "Download");
    // The ordered variant keeps the members as they stand in the text. Plain json would sort them
    // by name and hide a wrong order.
    const auto json = nlohmann::ordered_json::parse(ProbeEvent::formatJson(1003, "", "Request timeout"));
    ASSERT_EQ(json.size(), 3u);
    auto it = json.begin();
    EXPECT_EQ(it.key(), "errorCode");
    EXPECT_EQ(*it, 1003);
    // The increment moves the iterator on, and the next line reads the value of that same member.
    EXPECT_EQ((++it).key(), "response");
    EXPECT_EQ(*it, "");
    EXPECT_EQ((++it).key(), "errorMessage");
    EXPECT_EQ(*it, "Request timeout");
}

}  // namespace
