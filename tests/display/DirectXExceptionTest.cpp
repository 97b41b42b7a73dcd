/*
 * Checks the errors raised for failed DirectX calls. A result code is looked up in a table of
 * names, the name and the operation make up the text, and the type of the exception tells Direct
 * Draw from Direct Input. The tests throw, catch by a base class and compare text, code and type.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "display/Exception.h"

namespace {

struct ThrowCase {
  bool directInput;
  const char* operation;
  // Unsigned, because a value such as 0x887601C2 does not fit a signed 32-bit HRESULT and would be
  // a narrowing error in the braces below; the loop casts it before the throw.
  uint32_t code;
  const char* message;
  const char* why;
};

TEST(DirectXErrors, MessagesNameTheLastRowWithTheCode) {
  const ThrowCase cases[] = {
      {false, "CDirectDrawWindow::Flip", 0x887601C2, "Direct Draw (DDERR_SURFACELOST) : CDirectDrawWindow::Flip\n",
       "a DirectDraw error"},
      {false, "Blit", 0x88760836, "Direct Draw (D3DERR_NOTINBEGINSTATEBLOCK) : Blit\n", "the last Direct3D row"},
      {false, "Clear", 0, "Direct Draw (DD_OK) : Clear\n", "success has a row too"},
      {false, "Clear", 8, "", "a code in no row gives an empty text"},
      {true, "DXDispatch, mouse handling", 0x80070005, "Direct Input (DIERR_HANDLEEXISTS) : DXDispatch, mouse handling\n",
       "three names share this code"},
      {true, "x", 0x80070002, "Direct Input (DIERR_OBJECTNOTFOUND) : x\n", "two names share this code"},
      {true, "x", 0x80040205, "Direct Input () : x\n", "the row without a name"},
  };
  for (const ThrowCase& c : cases) {
    const auto code = static_cast<HRESULT>(c.code);
    try {
      c.directInput ? ThrowDirectInputError(c.operation, code) : ThrowDirectDrawError(c.operation, code);
    } catch (const Talmor::CDirectXException& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.why;
      EXPECT_EQ(error.code, code) << c.why;
      // The catch is by reference, so the object keeps its dynamic type and the cast gives null
      // for a Direct Draw error.
      EXPECT_EQ(dynamic_cast<const Talmor::CDirectInputException*>(&error) != nullptr, c.directInput) << c.why;
    }
  }
}

TEST(DirectXErrors, CodesHaveTheirPublishedValues) {
  const std::pair<uint32_t, const char*> names[] = {
      {0x887601AE, "DDERR_SURFACEBUSY"}, {0x8876021C, "DDERR_WASSTILLDRAWING"},
      {0x80004005, "DDERR_GENERIC"},     {0x88760078, "DDERR_INVALIDMODE"},
      {0x8876026C, "DDERR_DCALREADYCREATED"}, {0x8876024A, "DDERR_NODC"},
  };
  for (const auto& [code, name] : names) {
    ASSERT_NE(DirectDrawResultName(static_cast<HRESULT>(code)), nullptr) << name;
    EXPECT_STREQ(DirectDrawResultName(static_cast<HRESULT>(code)), name);
  }
}

TEST(DirectXErrors, AStandardHandlerCatchesTheWholeFamily) {
  // The code plays no part here, only the base class of what is thrown.
  EXPECT_THROW(ThrowDirectDrawError("Blit", 1), std::runtime_error);
  EXPECT_THROW(ThrowDirectInputError("x", 1), std::runtime_error);
  EXPECT_THROW(throw Talmor::CException("CMSWindowBase::Open, cannot create window"), std::exception);
}

}  // namespace
