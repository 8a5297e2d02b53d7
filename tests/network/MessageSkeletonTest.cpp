#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/util/BigEndian.h"
#include "network/AbstractThreadEvent.h"
#include "network/BaseRequest.h"
#include "network/BaseResponse.h"
#include "network/ResponseFactory.h"
#include "network/ThreadEventType.h"

namespace {

// The bases' protected helpers, reached the way a message class reaches them.
struct Writer : Network::BaseRequest {
    using BaseRequest::_WriteBytesToMS;
    using BaseRequest::_WriteString;
};
struct Reader : Network::BaseResponse {
    using BaseResponse::_ReadString;
};

class EmptyResponse : public Network::BaseResponse {};

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(MessageSkeletonTest, StringsTravelAsUtf8EndedByOneZeroByte) {
    const struct {
        std::string text;
        std::vector<uint8_t> wire;
    } cases[] = {
        {"", {0}},
        {"abc", {'a', 'b', 'c', 0}},
        {"h\u00E9llo", {'h', 0xC3, 0xA9, 'l', 'l', 'o', 0}},
        {std::string(300, 'x'), [] {
             auto w = Bytes(std::string(300, 'x'));
             w.push_back(0);
             return w;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 8));
        std::vector<uint8_t> bytes{0x7F};  // what was written before stays in front
        Engine::BigEndianWriter bw(bytes);
        Writer::_WriteString(bw, c.text);
        ASSERT_EQ(bytes.size(), c.wire.size() + 1);
        EXPECT_EQ(bytes[0], 0x7F);
        EXPECT_TRUE(std::equal(c.wire.begin(), c.wire.end(), bytes.begin() + 1));

        // Read back with what follows it: the 0 is used up and nothing after it.
        bytes.push_back(0x42);
        Engine::BigEndianReader br(bytes);
        EXPECT_EQ(br.ReadByte(), 0x7F);
        EXPECT_EQ(Reader::_ReadString(br), c.text);
        EXPECT_EQ(br.remaining(), 1u);
        EXPECT_EQ(br.ReadByte(), 0x42);
    }
}

TEST(MessageSkeletonTest, ReadingStopsAtTheFirstZeroAndFailsWithoutOne) {
    const auto wire = Bytes(std::string_view("ab\0\0cd\0", 7));
    Engine::BigEndianReader br(wire);
    EXPECT_EQ(Reader::_ReadString(br), "ab");
    EXPECT_EQ(Reader::_ReadString(br), "");
    EXPECT_EQ(Reader::_ReadString(br), "cd");
    EXPECT_EQ(br.remaining(), 0u);
    // A string whose 0 byte never comes runs into the end.
    EXPECT_THROW(Reader::_ReadString(br), std::out_of_range);
    const auto cut = Bytes("ab");
    Engine::BigEndianReader short_(cut);
    EXPECT_THROW(Reader::_ReadString(short_), std::out_of_range);

    std::vector<uint8_t> ms{1};
    Writer::_WriteBytesToMS(ms, std::vector<uint8_t>{2, 0, 3});
    Writer::_WriteBytesToMS(ms, {});
    EXPECT_EQ(ms, (std::vector<uint8_t>{1, 2, 0, 3}));
}

TEST(MessageSkeletonTest, TheBasesWriteAndReadNothing) {
    std::vector<uint8_t> bytes;
    Engine::BigEndianWriter bw(bytes);
    Network::BaseRequest base;
    Network::IRequest& request = base;
    EXPECT_EQ(request.GetReqType(), 0);
    request.WriteData(bw);
    EXPECT_TRUE(bytes.empty());

    const std::vector<uint8_t> data{1, 2};
    Engine::BigEndianReader br(data);
    std::unique_ptr<Network::BaseResponse> response = std::make_unique<EmptyResponse>();
    response->Read(br);
    EXPECT_EQ(br.position(), 0u);
}

TEST(MessageSkeletonTest, ResponseFactoryMakesANewInstanceOfOnlyMappedTypes) {
    Engine::LogCapture log;
    EXPECT_EQ(Network::ResponseFactory::CreateResponse(7), nullptr);
    EXPECT_EQ(Network::ResponseFactory::CreateResponse(-1), nullptr);
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "Response type 7 not found");
    EXPECT_EQ(entries[0].level, Engine::LogLevel::Error);
    EXPECT_EQ(entries[1].text, "Response type -1 not found");

    Network::ResponseFactory::IdToType[7] = [] { return std::make_unique<EmptyResponse>(); };
    auto one = Network::ResponseFactory::CreateResponse(7);
    auto two = Network::ResponseFactory::CreateResponse(7);
    auto unmapped = Network::ResponseFactory::CreateResponse(8);
    Network::ResponseFactory::IdToType.clear();
    EXPECT_NE(dynamic_cast<EmptyResponse*>(one.get()), nullptr);
    EXPECT_NE(dynamic_cast<EmptyResponse*>(two.get()), nullptr);
    EXPECT_NE(one.get(), two.get());
    EXPECT_EQ(unmapped, nullptr);
    entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].text, "Response type 8 not found");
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
