// The flat tag list of a reply text and the splitting of one tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discover/core/XmlTags.h"

using namespace discover;

namespace {

TEST(XmlTags, SplitTagsItems) {
  const TagList list = SplitTags("<?xml v?> <a b=1 >  x <![CDATA[ ]]></a><unterminated");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].IsTag);
  EXPECT_EQ(list[0].Text, "a b=1");
  EXPECT_FALSE(list[1].IsTag);
  EXPECT_EQ(list[1].Text, "  x  ");  // text items keep their blanks, CDATA included
  EXPECT_TRUE(list[2].IsTag);
  EXPECT_EQ(list[2].Text, "/a");
}

TEST(XmlTags, AddTagItemFilter) {
  TagList list;
  AddTagItem(false, "   ", list);
  AddTagItem(true, "?xml version", list);
  AddTagItem(false, " ?xml", list);  // trimmed before the check
  AddTagItem(true, "?XML", list);    // exact case only
  AddTagItem(false, " t ", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Text, "?XML");
  EXPECT_EQ(list[1].Text, " t ");
}

TEST(XmlTags, SplitTagNameEndsAtFirstBlank) {
  SplitTagResult tag = SplitTag("ID");
  EXPECT_EQ(tag.Name, "ID");
  EXPECT_TRUE(tag.Attributes.empty());
  tag = SplitTag("a  x=1  y=2");
  EXPECT_EQ(tag.Name, "a");
  EXPECT_EQ(tag.Attributes, (std::vector<std::string>{"x=1", "y=2"}));
  tag = SplitTag("a x='1 2' 3=4 =5");
  EXPECT_EQ(tag.Attributes, (std::vector<std::string>{"x='1", "3=4"}));
}

}  // namespace
