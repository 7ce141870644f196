/*
 * Tests splitting a line into fields at a single separator byte in two ways: through the Tokenizer
 * class, which holds the fields of its current text and hands them out by a 1-based index, and
 * through Tokenize, which fills a list the caller passes in. Parameterised cases fix the splitting
 * rules, and the other tests cover rejected separators and when a changed separator takes effect.
 */
#include <gtest/gtest.h>

#include "toolkit/Tokenizer.h"

using namespace toolkit;

namespace {

// One split case: the text, the separator byte and the expected fields in order.
struct TSplitCase {
  std::string text;
  char separator;
  StringList fields;
};

class TokenSplit : public testing::TestWithParam<TSplitCase> {};

TEST_P(TokenSplit, FieldsAndCount) {
  const TSplitCase& c = GetParam();
  Tokenizer t(c.text, c.separator);
  ASSERT_EQ(t.Count(), static_cast<int>(c.fields.size()));
  // Fields are numbered from 1.
  for (int i = 1; i <= t.Count(); ++i)
    EXPECT_EQ(t.Token(i), c.fields[static_cast<std::size_t>(i - 1)]) << "field " << i;
  // Outside 1..Count there is nothing, never an error.
  EXPECT_EQ(t.Token(0), "");
  EXPECT_EQ(t.Token(-1), "");
  EXPECT_EQ(t.Token(t.Count() + 1), "");

  StringList list{"stale"};
  // Tokenize returns the very list it was given and replaces any earlier contents.
  EXPECT_EQ(&Tokenize(c.text, std::string(1, c.separator), list), &list);
  EXPECT_EQ(list, c.fields);
}

// Empty text gives no fields, while otherwise n separators give n+1 fields; empty fields are kept,
// consecutive separators are not merged, blanks are not trimmed and quotes have no special
// meaning.
INSTANTIATE_TEST_SUITE_P(Texts, TokenSplit,
                         testing::Values(TSplitCase{"", ',', {}}, TSplitCase{"abc", ',', {"abc"}},
                                         TSplitCase{",", ',', {"", ""}}, TSplitCase{"a,,b", ',', {"a", "", "b"}},
                                         TSplitCase{"a,b,", ',', {"a", "b", ""}}, TSplitCase{",a", ',', {"", "a"}},
                                         TSplitCase{" a , b ", ',', {" a ", " b "}}, TSplitCase{"x,x", ',', {"x", "x"}},
                                         TSplitCase{"\"a,b\",c", ',', {"\"a", "b\"", "c"}},
                                         TSplitCase{"a=1 b=2", ' ', {"a=1", "b=2"}},
                                         TSplitCase{"a  b", ' ', {"a", "", "b"}},
                                         // The separator is a byte: no case folding, high bytes work.
                                         TSplitCase{"aAa", 'a', {"", "A", ""}},
                                         TSplitCase{"1\xE9"
                                                    "2",
                                                    '\xE9',
                                                    {"1", "2"}},
                                         TSplitCase{"AA4F,3,Hall,Tank", ',', {"AA4F", "3", "Hall", "Tank"}}));

TEST(Tokenize, BadSeparatorLengthRaisesAndKeepsTarget) {
  // A separator string must be exactly one character long, and the error is raised before the
  // target is touched.
  for (const std::string& sep : {std::string(), std::string(",,"), std::string("ab")}) {
    StringList target{"kept", "too"};
    try {
      Tokenize("a,b", sep, target);
      FAIL() << "no error for separator of length " << sep.size();
    } catch (const TokenError& e) {
      EXPECT_STREQ(e.what(), "Invalid token separator specified [#0].");
      EXPECT_STREQ(e.ClassName(), "ETokenError");
    }
    EXPECT_EQ(target, (StringList{"kept", "too"}));
  }
}

TEST(Tokenizer, NulSeparatorRaisesInConstructor) {
  try {
    Tokenizer t("a,b", '\0');
    FAIL() << "constructed with NUL separator";
  } catch (const TokenError& e) {
    EXPECT_STREQ(e.what(), "Invalid token separator specified [#0].");
  }
}

TEST(Tokenizer, SetSeparatorTakesEffectAtNextText) {
  Tokenizer t("a,b c", ',');
  // The current fields stay as they were split at the comma until SetText splits the text again.
  t.SetSeparator(' ');
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Token(2), "b c");
  t.SetText("a,b c");
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Token(1), "a,b");

  // A rejected separator leaves the blank in place.
  EXPECT_THROW(t.SetSeparator('\0'), TokenError);
  t.SetText("p q");  // still splits at the blank
  EXPECT_EQ(t.Token(2), "q");
}

TEST(Tokenizer, SetTextReplacesFields) {
  Tokenizer t("a,b,c", ',');
  // Empty text leaves no fields, unlike a text that is only a separator, which yields two empty
  // fields.
  t.SetText("");
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.Token(1), "");
}

}  // namespace
