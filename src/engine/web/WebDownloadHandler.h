#pragma once
// Where the body of a web request goes. The request calls these on the main thread, from
// WebRequest::PumpAll: ReceiveContentLength once the response headers are in, ReceiveData for each
// block (answer false to stop the transfer), CompleteContent when the whole body has arrived. An
// exception from a step is logged; from ReceiveData it stops the transfer like a refusal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Engine {

class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;
    virtual bool ReceiveData(const uint8_t* data, size_t length) = 0;
    // The length the response announced, 0 when it announced none.
    virtual void ReceiveContentLength(uint64_t length) { (void)length; }
    virtual void CompleteContent() {}
    // Share of the body received so far, 0 to 1; handlers that keep no count say 0.
    virtual float GetProgress() const { return 0.0f; }
    // The body as bytes or text; handlers that do not keep it (they stream it elsewhere) give nothing.
    virtual std::string_view GetData() const { return {}; }
    virtual std::string_view GetText() const { return GetData(); }
};

// Keeps the whole body in memory.
class DownloadHandlerBuffer : public DownloadHandler {
public:
    bool ReceiveData(const uint8_t* data, size_t length) override;
    void ReceiveContentLength(uint64_t length) override;
    float GetProgress() const override;
    std::string_view GetData() const override { return data_; }

private:
    std::string data_;
    uint64_t expected_ = 0;
};

}  // namespace Engine
