/*
 * Binds materials on a renderer whose device logs its calls and checks the device states and the
 * renderer's colour overrides that result. A table row gives the material, the expected states and
 * the expected overrides. The recorder puts the overrides at a sentinel, empties the log, runs the
 * binding and folds the log into a map that keeps the last value of a state. Comparing whole maps
 * makes a state that is set needlessly fail as surely as one that is left out. Two paths are
 * covered, the direct mesh binding, which also answers whether to draw or defer, and the binding
 * of the sorted batch; the colour packing both expectations rest on is tested by itself.
 */
#include <gtest/gtest.h>

#include <compare>
#include <map>
#include <string>
#include <vector>

#include "RendererFixture.h"

using namespace plat;

namespace {

// A state the binding can touch: a render state, a stage state or the texture.
enum class Kind { Render, Stage, Texture };
// Serves as a map key: the defaulted comparison orders by kind, then stage, then type, so a render
// state and a stage state with the same number stay apart. It also supplies the equality that
// comparing two maps needs.
struct Touched {
  Kind kind;
  uint32_t stage;
  uint32_t type;
  auto operator<=>(const Touched&) const = default;
};
using StateSet = std::map<Touched, uint32_t>;

// Render states have no stage; the fixed 0 gives the expected and the recorded entry the same key.
Touched RS(uint32_t state) { return {Kind::Render, 0, state}; }
// The type comes first here so that stage 0 can be left out, while the device log holds the stage
// before the type.
Touched TS(uint32_t type, uint32_t stage = 0) { return {Kind::Stage, stage, type}; }
// The value stored under this key is 1 whatever surface was set, so a match shows that a texture
// call took place, not which texture it named.
const Touched kTex = {Kind::Texture, 0, 0};

// The renderer's colour overrides after a binding.
struct Overrides {
  bool constantOn;
  bool alphaOn;
  // Packed with alpha in the top byte, then red, green and blue.
  uint32_t constant;
  // Only the top byte of the packed colour, left in place: 0x12345678 gives 0x12000000.
  uint32_t alpha;
  bool operator==(const Overrides&) const = default;
};
// Stands in the mask column for a null texture pointer; it is not used as a real mask.
constexpr uint32_t kNoTexture = 0xFFFFFFFF;
constexpr uint32_t kSentinel = 0x12345678;
// What the recorder sets up before a binding: both switches on and the sentinel colour. A case
// that expects this expects the binding to leave the overrides as they were.
const Overrides kUntouched = {true, true, kSentinel, 0x12000000};

// One row for the direct binding. The three switches are written into the render state before the
// material is bound, and a deferred row expects no device state at all.
struct BindCase {
  const char* why;
  uint32_t flags;
  uint32_t alphaMask;  // kNoTexture: untextured
  bool defer;
  bool depth;
  bool modulate;
  int answer;
  // A state missing from this map must not be touched, even with a harmless value.
  StateSet states;  // every state touched, with its last value
  Overrides overrides;
};

// One times the source plus one times the target adds the texel to the picture, and depth writes
// are off. The alpha test is absent because this class leaves it as it was.
const StateSet kAdditiveStates = {{kTex, 1},
                                  {TS(D3DTSS_COLOROP), D3DTOP_SELECTARG1},
                                  {RS(D3DRS_ALPHABLENDENABLE), 1},
                                  {RS(D3DRS_SRCBLEND), D3DBLEND_ONE},
                                  {RS(D3DRS_DESTBLEND), D3DBLEND_ONE},
                                  {RS(D3DRS_ZWRITEENABLE), 0},
                                  {RS(D3DRS_ZENABLE), 1}};
// The blend factors are absent: with blending off this class has no need to set them.
const StateSet kOpaqueStates = {{kTex, 1},
                                {RS(D3DRS_ALPHABLENDENABLE), 0},
                                {RS(D3DRS_ZWRITEENABLE), 1},
                                {RS(D3DRS_ZENABLE), 1},
                                {TS(D3DTSS_COLOROP), D3DTOP_SELECTARG1},
                                {RS(D3DRS_ALPHATESTENABLE), 0}};
// Both switches go off but the colour keeps the sentinel, so the binding must turn the overrides
// off without storing a new colour.
const Overrides kPlainOff = {false, false, kSentinel, 0x12000000};
const Overrides kConstantOffAlphaKept = {false, true, kSentinel, 0x12000000};

// Takes the base set by value, so the shared constants stay as they are. A change replaces an
// entry or adds one; it cannot remove one.
StateSet With(StateSet set, std::initializer_list<std::pair<const Touched, uint32_t>> changes) {
  for (const auto& [key, value] : changes) set[key] = value;
  return set;
}

// The material colour in the test is (1, 0.5, 0, 0.25), which packs to 0x3FFF7F00: 0.25 x 255 =
// 63.75 is cut to 0x3F and 127.5 to 0x7F. Mask 0xF000 has a run of four bits and defers, while
// 0xA000 has two separate bits and counts as a run of one. In the rows without deferral the blend
// factors of the first class remain in the map, but the opaque states written last leave blending
// off.
const std::vector<BindCase> kCases = {
    {"tinted untextured deferred", 0x2000000, kNoTexture, true, true, false, BIND_DEFER, {}, kUntouched},
    {"tinted textured deferred", 0x2000000, 0, true, true, false, BIND_DEFER, {}, kUntouched},
    {"additive with an 8-bit alpha channel deferred", 0x2, 0xFF000000, true, true, false, BIND_DEFER, {}, kUntouched},
    {"four alpha bits deferred", 0, 0x0000F000, true, true, false, BIND_DEFER, {}, kUntouched},
    {"additive with one alpha bit drawn", 0x2, 0x8000, true, true, false, BIND_DRAW, kAdditiveStates,
     kConstantOffAlphaKept},
    {"additive without alpha drawn", 0x2, 0, true, true, false, BIND_DRAW, kAdditiveStates, kConstantOffAlphaKept},
    {"additive wins over subtractive", 0x6, 0, true, true, false, BIND_DRAW, kAdditiveStates,
     kConstantOffAlphaKept},
    {"a run of one alpha bit is opaque", 0, 0x0000A000, true, true, false, BIND_DRAW, kOpaqueStates, kPlainOff},
    {"tinted additive", 0x2000002, 0, true, true, false, BIND_DRAW,
     With(kAdditiveStates, {{TS(D3DTSS_COLOROP), D3DTOP_MODULATE2X}}), {true, true, 0x3FFF7F00, 0x3F000000}},
    {"subtractive", 0x4, 0, true, true, false, BIND_DRAW,
     With(kAdditiveStates, {{RS(D3DRS_SRCBLEND), D3DBLEND_ZERO}, {RS(D3DRS_DESTBLEND), D3DBLEND_INVSRCCOLOR}}),
     kConstantOffAlphaKept},
    {"tinted subtractive drawn", 0x2000004, 0, true, true, false, BIND_DRAW,
     With(kAdditiveStates, {{TS(D3DTSS_COLOROP), D3DTOP_MODULATE2X},
                            {RS(D3DRS_SRCBLEND), D3DBLEND_ZERO},
                            {RS(D3DRS_DESTBLEND), D3DBLEND_INVSRCCOLOR}}),
     {true, true, 0x3FFF7F00, 0x3F000000}},
    {"subtractive without a depth buffer", 0x4, 0, true, false, false, BIND_DRAW,
     With(kAdditiveStates, {{RS(D3DRS_SRCBLEND), D3DBLEND_ZERO},
                            {RS(D3DRS_DESTBLEND), D3DBLEND_INVSRCCOLOR},
                            {RS(D3DRS_ZENABLE), 0}}),
     kConstantOffAlphaKept},
    {"opaque", 0, 0, true, true, false, BIND_DRAW, kOpaqueStates, kPlainOff},
    {"opaque without a depth buffer", 0, 0, true, false, false, BIND_DRAW,
     With(kOpaqueStates, {{RS(D3DRS_ZWRITEENABLE), 0}, {RS(D3DRS_ZENABLE), 0}}), kPlainOff},
    {"opaque modulated", 0, 0, true, true, true, BIND_DRAW,
     With(kOpaqueStates, {{TS(D3DTSS_COLOROP), D3DTOP_MODULATE}}), kPlainOff},
    {"colour key: opaque vertices, texels of alpha 0 dropped", 0x1, 0, true, true, false, BIND_DRAW,
     With(kOpaqueStates, {{TS(D3DTSS_ALPHAOP), D3DTOP_MODULATE},
                          {RS(D3DRS_ALPHATESTENABLE), 1},
                          {RS(D3DRS_ALPHAREF), 1},
                          {RS(D3DRS_ALPHAFUNC), D3DCMP_GREATEREQUAL}}),
     {false, true, 0xFFFFFFFF, 0xFF000000}},
    {"untextured: no blending, the alpha test as it was", 0x1, kNoTexture, true, true, false, BIND_DRAW,
     {{TS(D3DTSS_COLOROP), D3DTOP_SELECTARG2}, {RS(D3DRS_ALPHABLENDENABLE), 0}}, kConstantOffAlphaKept},
    {"without deferral a tinted material ends opaque", 0x2000000, 0, false, true, false, BIND_DRAW,
     With(kOpaqueStates, {{TS(D3DTSS_ALPHAOP), D3DTOP_SELECTARG2},
                          {RS(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA},
                          {RS(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA}}),
     {false, false, 0x3FFF7F00, 0x3F000000}},
    {"without deferral an alpha channel ends opaque, stages 1 and 2 off", 0, 0xFF000000, false, true, false,
     BIND_DRAW,
     With(kOpaqueStates, {{TS(D3DTSS_COLORARG1), D3DTA_TEXTURE},
                          {TS(D3DTSS_COLORARG2), D3DTA_CURRENT},
                          {TS(D3DTSS_ALPHAARG1), D3DTA_TEXTURE},
                          {TS(D3DTSS_ALPHAOP), D3DTOP_SELECTARG1},
                          {TS(D3DTSS_ALPHAARG2), D3DTA_CURRENT},
                          {TS(D3DTSS_COLOROP, 1), D3DTOP_DISABLE},
                          {TS(D3DTSS_ALPHAOP, 1), D3DTOP_DISABLE},
                          {TS(D3DTSS_COLOROP, 2), D3DTOP_DISABLE},
                          {TS(D3DTSS_ALPHAOP, 2), D3DTOP_DISABLE},
                          {RS(D3DRS_SRCBLEND), D3DBLEND_ONE},
                          {RS(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA}}),
     kPlainOff},
};

class MeshMaterialBindingTest : public RendererFixture {
 protected:
  // The base set-up comes first, as the renderer is made through the fixture. The pointer only
  // refers to the renderer that MakeRenderer returns and is not deleted here.
  void SetUp() override {
    RendererFixture::SetUp();
    renderer = &MakeRenderer();
  }

  // Binds with the overrides at the sentinel; the states the device saw.
  StateSet Bind(const CMaterial* material, int& answer, uint32_t companion = 0, uint32_t tag = 0) {
    // The answer is written through the captured reference before Record returns, so a caller may
    // read it in the next statement.
    return Record([&] { answer = renderer->RenderState().BindMeshMaterial(*renderer, material, companion, tag); });
  }

  // The same for the binding of the sorted batch of blended polygons.
  StateSet BindBatch(const CMaterial* material) {
    return Record([&] { renderer->RenderState().BindMaterial(*renderer, material); });
  }

  // Takes any callable, so that both bindings are measured from the same starting point and their
  // maps can be compared in the same way.
  template <class Binding>
  StateSet Record(Binding bind) {
    // The switches are set directly because SetConstantColor stores a colour without changing
    // them.
    renderer->constantColourOn = renderer->alphaOn = true;
    renderer->SetConstantColor(kSentinel);
    // Must follow the preparation and precede the binding, so that nothing logged earlier counts
    // as the binding's work.
    m_device->ClearLog();
    bind();
    StateSet states;
    // Later entries overwrite earlier ones, so the map shows the final state; the order of the
    // calls and repeated writes are not checked.
    for (const auto& entry : m_device->Log()) {
      switch (entry.call) {
        case RecordingDevice::Call::RenderState: states[RS(entry.a)] = entry.b; break;
        // The entry holds stage, type and value in that order, hence the swapped arguments.
        case RecordingDevice::Call::StageState: states[TS(entry.b, entry.a)] = entry.c; break;
        case RecordingDevice::Call::Texture: states[kTex] = 1; break;
        // This failure is not fatal: the remaining entries are still collected, and the comparison
        // of the maps is reported as well.
        default: ADD_FAILURE() << "the binding drew or set something else";
      }
    }
    return states;
  }

  // The overrides are fields of the renderer and do not show in the device log, so they are read
  // separately after the binding.
  Overrides CurrentOverrides() const {
    return {renderer->constantColourOn, renderer->alphaOn, renderer->constantColour, renderer->constantAlpha};
  }

  CRenderer3D* renderer = nullptr;
};

}  // namespace

TEST_F(MeshMaterialBindingTest, EachMaterialClassSetsExactlyItsStates) {
  // One surface serves all rows; its mask is rewritten before each binding.
  CDirectDrawSurface texture;
  for (const BindCase& c : kCases) {
    SCOPED_TRACE(c.why);
    CMaterial material;
    material.flags = c.flags;
    material.colour = {1.0f, 0.5f, 0.0f, 0.25f};
    texture.format.alphaMask = c.alphaMask;
    material.texture = c.alphaMask == kNoTexture ? nullptr : &texture;
    CD3DRenderState& state = renderer->RenderState();
    // The renderer is shared by all rows, so all three settings are assigned every time, or a row
    // would inherit those of the row before.
    state.capabilityBits = c.defer ? CD3DRenderState::kProbed : 0;
    state.optionB = c.depth ? 1 : 0;
    state.optionA = c.modulate ? 1 : 0;
    int answer = 0;
    EXPECT_EQ(Bind(&material, answer), c.states);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(CurrentOverrides(), c.overrides);
    // The companion value and the tag change nothing.
    int again = 0;
    // Expecting the full set again also means that the binding must resend states that already
    // hold the right value; skipping unchanged ones would leave this map short.
    EXPECT_EQ(Bind(&material, again, 0xDEADBEEF, 7), c.states);
    EXPECT_EQ(again, c.answer);
    EXPECT_EQ(CurrentOverrides(), c.overrides);
  }
}

// The sorted batch binds each blended material by the first class that fits
// it: no material, no texture, additive, factor-blended, an alpha channel of
// more than one bit, else the material's own alpha on every vertex.
TEST_F(MeshMaterialBindingTest, TheBatchBindsEachBlendedClassWithExactlyItsStates) {
  // Rows for the batch have no answer and no switches: the batch binding is checked by its states
  // and overrides alone.
  struct BatchCase {
    const char* why;
    uint32_t flags;
    uint32_t alphaMask;  // kNoTexture: untextured; kNoMaterial: no material at all
    StateSet states;
    Overrides overrides;
  };
  // A second marker outside the real masks. It makes the loop pass a null material, so the flags
  // and texture prepared for that row play no part.
  constexpr uint32_t kNoMaterial = 0xFFFFFFFE;
  // Differs from the direct additive set in one entry: the batch does not touch the depth test
  // switch.
  const StateSet additive = {{kTex, 1},
                             {TS(D3DTSS_COLOROP), D3DTOP_SELECTARG1},
                             {RS(D3DRS_ALPHABLENDENABLE), 1},
                             {RS(D3DRS_SRCBLEND), D3DBLEND_ONE},
                             {RS(D3DRS_DESTBLEND), D3DBLEND_ONE},
                             {RS(D3DRS_ZWRITEENABLE), 0}};
  // The packed material colour reaches the device as the texture factor, which is why the rows of
  // this class expect untouched overrides. Stages 1 and 2 are switched off so that they cannot
  // alter the result of stage 0.
  const StateSet factor = {{kTex, 1},
                           {TS(D3DTSS_COLORARG1), D3DTA_TEXTURE},
                           {TS(D3DTSS_COLOROP), D3DTOP_MODULATE},
                           {TS(D3DTSS_COLORARG2), D3DTA_TFACTOR},
                           {TS(D3DTSS_ALPHAARG1), D3DTA_TEXTURE},
                           {TS(D3DTSS_ALPHAOP), D3DTOP_MODULATE},
                           {TS(D3DTSS_ALPHAARG2), D3DTA_TFACTOR},
                           {TS(D3DTSS_COLOROP, 1), D3DTOP_DISABLE},
                           {TS(D3DTSS_ALPHAOP, 1), D3DTOP_DISABLE},
                           {TS(D3DTSS_COLOROP, 2), D3DTOP_DISABLE},
                           {TS(D3DTSS_ALPHAOP, 2), D3DTOP_DISABLE},
                           {RS(D3DRS_TEXTUREFACTOR), 0x3FFF7F00},
                           {RS(D3DRS_ALPHABLENDENABLE), 1},
                           {RS(D3DRS_SRCBLEND), D3DBLEND_BOTHSRCALPHA},
                           {RS(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA},
                           {RS(D3DRS_ALPHATESTENABLE), 0}};
  // The source factor is one, so the texel's colour is added unscaled and only the target is
  // weakened by the texel's alpha. No alpha test state is listed, so a colour key must not add one
  // here.
  const StateSet alphaChannel = {{kTex, 1},
                                 {TS(D3DTSS_COLORARG1), D3DTA_TEXTURE},
                                 {TS(D3DTSS_COLOROP), D3DTOP_SELECTARG1},
                                 {TS(D3DTSS_COLORARG2), D3DTA_CURRENT},
                                 {TS(D3DTSS_ALPHAARG1), D3DTA_TEXTURE},
                                 {TS(D3DTSS_ALPHAOP), D3DTOP_SELECTARG1},
                                 {TS(D3DTSS_ALPHAARG2), D3DTA_CURRENT},
                                 {TS(D3DTSS_COLOROP, 1), D3DTOP_DISABLE},
                                 {TS(D3DTSS_ALPHAOP, 1), D3DTOP_DISABLE},
                                 {TS(D3DTSS_COLOROP, 2), D3DTOP_DISABLE},
                                 {TS(D3DTSS_ALPHAOP, 2), D3DTOP_DISABLE},
                                 {RS(D3DRS_ALPHABLENDENABLE), 1},
                                 {RS(D3DRS_SRCBLEND), D3DBLEND_ONE},
                                 {RS(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA}};
  // Alpha is taken from the second argument instead of the texture, and blending weighs the source
  // by it; the alpha override supplies the material's own value.
  const StateSet vertexAlpha = {{kTex, 1},
                                {TS(D3DTSS_COLOROP), D3DTOP_MODULATE},
                                {TS(D3DTSS_ALPHAOP), D3DTOP_SELECTARG2},
                                {RS(D3DRS_ALPHABLENDENABLE), 1},
                                {RS(D3DRS_SRCBLEND), D3DBLEND_SRCALPHA},
                                {RS(D3DRS_DESTBLEND), D3DBLEND_INVSRCALPHA},
                                {RS(D3DRS_ALPHATESTENABLE), 0}};
  // With reference 1 and greater-or-equal, exactly the texels of alpha 0 are dropped. Merged into
  // a set that turns the test off, the first entry replaces that 0. The backing array lives as
  // long as this variable, so the list may be used in several rows.
  const std::initializer_list<std::pair<const Touched, uint32_t>> alphaTest = {
      {RS(D3DRS_ALPHATESTENABLE), 1}, {RS(D3DRS_ALPHAREF), 1}, {RS(D3DRS_ALPHAFUNC), D3DCMP_GREATEREQUAL}};
  const Overrides tinted = {true, true, 0x3FFF7F00, 0x3F000000};
  // The colour switch is off and the alpha switch on: the vertices keep their own colour and take
  // only the material's alpha.
  const Overrides materialAlpha = {false, true, 0x3FFF7F00, 0x3F000000};
  // Several rows fit more than one class and so fix the order: flags 0x2000003 without a texture
  // must not bind as additive, flag 0x2 wins over an eight-bit alpha channel, and so does 0x8000.
  const BatchCase cases[] = {
      {"no material: the next debug colour", 0, kNoMaterial,
       {{TS(D3DTSS_COLOROP), D3DTOP_SELECTARG2}, {RS(D3DRS_ALPHATESTENABLE), 0}}, {true, true, 0x00102030, 0}},
      {"no texture: the vertex colour, no alpha test", 0x2000003, kNoTexture,
       {{TS(D3DTSS_COLOROP), D3DTOP_SELECTARG2}, {RS(D3DRS_ALPHATESTENABLE), 0}}, kUntouched},
      {"additive", 0x2, 0xFF000000, additive, kConstantOffAlphaKept},
      {"tinted additive", 0x2000002, 0, With(additive, {{TS(D3DTSS_COLOROP), D3DTOP_MODULATE2X}}), tinted},
      {"factor-blended, before an alpha channel", 0x8000, 0xFF000000, factor, kUntouched},
      {"factor-blended and colour-keyed", 0x8001, 0, With(factor, alphaTest), kUntouched},
      {"an alpha channel of four bits", 0, 0x0000F000, alphaChannel, kPlainOff},
      {"a colour key does not test an alpha channel", 0x1, 0xFF000000, alphaChannel, kPlainOff},
      {"one alpha bit: the material's alpha on every vertex", 0x2000000, 0x8000, vertexAlpha, materialAlpha},
      {"subtractive is no class of the batch", 0x4, 0, vertexAlpha, materialAlpha},
      {"the material's alpha, colour-keyed", 0x2000001, 0, With(vertexAlpha, alphaTest), materialAlpha},
  };
  CDirectDrawSurface texture;
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.why);
    CMaterial material;
    material.flags = c.flags;
    material.colour = {1.0f, 0.5f, 0.0f, 0.25f};
    texture.format.alphaMask = c.alphaMask;
    material.texture = c.alphaMask == kNoTexture ? nullptr : &texture;
    // Restarting the counter makes the row without a material expect 0x00102030 wherever it stands
    // in the table.
    renderer->RenderState().debugColour = 0;
    EXPECT_EQ(BindBatch(c.alphaMask == kNoMaterial ? nullptr : &material), c.states);
    EXPECT_EQ(CurrentOverrides(), c.overrides);
  }
}

TEST_F(MeshMaterialBindingTest, MaterialLessGroupsTakeSuccessiveDebugColours) {
  // The colour advances by 0x00102030 with each binding that has no material, so the second gives
  // 0x00204060 and the third 0x00306090.
  renderer->RenderState().debugColour = 0;
  const uint32_t expected[] = {0x00102030, 0x00204060, 0x00306090};
  for (uint32_t colour : expected) {
    int answer = 0;
    const StateSet states = Bind(nullptr, answer);
    EXPECT_EQ(answer, BIND_DRAW);
    EXPECT_EQ(states, (StateSet{{TS(D3DTSS_COLOROP), D3DTOP_SELECTARG2}, {RS(D3DRS_ALPHATESTENABLE), 0}}));
    EXPECT_EQ(CurrentOverrides(), (Overrides{true, true, colour, 0}));
  }
  // Thirteen more bindings bring the total to sixteen. Sixteen times 0x00102030 is 0x01020300: the
  // sum is one plain 32-bit number, so red carries into the alpha byte and the alpha override
  // becomes 0x01000000.
  for (int k = 4; k <= 16; ++k) {
    int answer = 0;
    Bind(nullptr, answer);
  }
  EXPECT_EQ(renderer->constantColour, 0x01020300u);
  EXPECT_EQ(renderer->constantAlpha, 0x01000000u);
}

// A channel is multiplied by 255 and cut towards zero: 0.999 gives 254, or 0xFE. A result outside
// 0..255 becomes 255 even when it is negative, so -0.5 gives 0xFF, while -0.001 is cut to 0 first
// and stays 0.
TEST(ColourPacking, ChannelsTruncateAndSaturate) {
  const struct {
    CFloatColor colour;
    uint32_t packed;
  } cases[] = {
      {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00},
      {{0.999f, 0.0f, 0.0f, 0.0f}, 0x00FE0000},
      {{1.5f, -0.5f, -0.001f, 0.0f}, 0x00FFFF00},
  };
  for (const auto& c : cases) EXPECT_EQ(CColor(c.colour).value, c.packed);
  // Multiplying by 0x01010101 puts v in all four channels. The round trip guards against
  // truncation: a float that came back slightly below v would pack as v - 1.
  for (uint32_t v = 0; v < 256; ++v) EXPECT_EQ(CColor(CFloatColor(CColor(v * 0x01010101u))).value, v * 0x01010101u);
}

// The recorder depends on this rule, as it sets the switches before it stores the sentinel. The
// alpha follows the colour's top byte even while the colour switch is off.
TEST_F(MeshMaterialBindingTest, SetConstantColorKeepsTheSwitches) {
  renderer->constantColourOn = false;
  renderer->alphaOn = true;
  renderer->SetConstantColor(0x80FF0000);
  EXPECT_EQ(CurrentOverrides(), (Overrides{false, true, 0x80FF0000, 0x80000000}));
}
