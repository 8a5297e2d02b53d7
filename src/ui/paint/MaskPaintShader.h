#pragma once
// The shader PaintManager paints with, as a CPU pass over the painted object's texture space.
//   "_PrepareUV" = 1: clears the covered texels of the target (the support texture).
//   "_PrepareUV" = 0: for each covered texel, starts from the previous mask in "_MainTex" and blends
//   "_PainterColor" in for every one of the "_BufferSize" points of "_PaintBuffer" (x, y, z, strength)
//   whose world position lies within "_Radius" of the texel's, by strength × "_Blend".
namespace HostFramework::MaskPaintShader {

inline constexpr const char* Name = "HostFramework/TexturePaint";

}  // namespace HostFramework::MaskPaintShader
