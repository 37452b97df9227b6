#include "base/text/entities.h"

#include <gtest/gtest.h>

namespace tovu::text {
namespace {

TEST(DecodeEntities, WritesTheReferencesMailersUse) {
  EXPECT_EQ(decode_entities("Velmora &middot; Help&nbsp;&amp; more"), "Velmora · Help & more");
  EXPECT_EQ(decode_entities("Verifi&shy;cation &#8203;&#x200B;&ZeroWidthSpace;"),
            "Verifi\u00ADcation \u200B\u200B\u200B");
  EXPECT_EQ(decode_entities("&ndash;&mdash;&hellip;&copy; &#39;&apos;"), "–—…© ''");
  EXPECT_EQ(decode_entities("c&oacute;digo de verificaci&oacute;n, &Uuml;ber, Stra&szlig;e, &AElig;&aelig;&eth;&THORN;&thorn;"),
            "código de verificación, Über, Straße, Ææð\u00DE\u00FE");
  // A numeric reference without its semicolon ends with its digits.
  EXPECT_EQ(decode_entities("&#52&#56&#x32;913 &#x39"), "482913 9");
  // Unknown, unended and impossible references stay as written.
  EXPECT_EQ(decode_entities("&unknown; &amp &#xD800; &#1114112; &# &#x a & b &oacuteX;"),
            "&unknown; &amp &#xD800; &#1114112; &# &#x a & b &oacuteX;");
}

}  // namespace
}  // namespace tovu::text
