#include "base/text/entities.h"

#include <gtest/gtest.h>

namespace tovu::text {
namespace {

TEST(DecodeEntities, WritesTheReferencesMailersUse) {
  EXPECT_EQ(decode_entities("Velmora &middot; Help&nbsp;&amp; more"), "Velmora · Help & more");
  EXPECT_EQ(decode_entities("Verifi&shy;cation &#8203;&#x200B;&ZeroWidthSpace;"),
            "Verifi\u00ADcation \u200B\u200B\u200B");
  EXPECT_EQ(decode_entities("&ndash;&mdash;&hellip;&copy; &#39;&apos;"), "–—…© ''");
  // Unknown, unended and impossible references stay as written.
  EXPECT_EQ(decode_entities("&unknown; &amp &#xD800; &#1114112; a & b"), "&unknown; &amp &#xD800; &#1114112; a & b");
}

}  // namespace
}  // namespace tovu::text
