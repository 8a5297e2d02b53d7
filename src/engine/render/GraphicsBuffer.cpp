#include "engine/render/GraphicsBuffer.h"

#include "engine/render/Graphics.h"

namespace Engine {

GraphicsBuffer::GraphicsBuffer(int count, int stride) : Object("GraphicsBuffer"), count_(count), stride_(stride) {
    if (count <= 0 || stride <= 0) throw ArgumentError("a graphics buffer needs a positive count and stride");
}

void GraphicsBuffer::SetData(std::span<const glm::vec4> data) {
    if (stride_ != int(sizeof(glm::vec4))) throw ArgumentError("the buffer's stride is not that of 4 floats");
    if (data.size() > size_t(count_)) throw ArgumentError("more elements than the buffer holds");
    data_.assign(data.begin(), data.end());
    Graphics::Record(Graphics::Event::Upload, int(data.size()) * stride_);
}

void GraphicsBuffer::Release() {
    if (IsDestroyed()) return;
    std::vector<glm::vec4>().swap(data_);
    MarkDestroyed();
}

}  // namespace Engine
