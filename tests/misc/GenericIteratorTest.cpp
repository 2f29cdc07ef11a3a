/*
 * Exercises CGenericIterator and CConstGenericIterator over vectors, lists and hash maps. An
 * iterator holds a pointer to its container, or none, and moves with Next or ++ while IsValid
 * reports whether Get has an element. The tests show that walks survive the container changing
 * underneath: appended elements are reached, and erasing moves the walk on. At the end, Get throws
 * std::out_of_range, TryGet gives nullptr and Next does nothing.
 */
#include "misc/GenericIterator.h"

#include <gtest/gtest.h>

#include <boost/unordered_map.hpp>
#include <list>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarn::misc {
namespace {

template <class Iterator>
auto Collect(Iterator it) {
  // ValueT is const for the read-only iterator, so the const is removed to store copies.
  std::vector<std::remove_const_t<typename Iterator::ValueT>> seen;
  for (; it.IsValid(); ++it) seen.push_back(it.Get());
  return seen;
}

TEST(GenericIterator, NullAndEmptyContainersAreAtTheEnd) {
  CGenericIterator<std::vector<int>> overNothing;
  std::list<int> empty;
  CConstGenericIterator<std::list<int>> overEmpty(&empty);
  for (bool atEnd : {overNothing.IsEnd(), overEmpty.IsEnd()}) EXPECT_TRUE(atEnd);
  EXPECT_FALSE(overNothing.IsValid());
  EXPECT_FALSE(overEmpty.IsValid());
}

TEST(GenericIterator, AtTheEndGetAndNextGiveNothing) {
  std::vector<int> vec{1};
  std::list<int> list{1};
  CGenericIterator<std::vector<int>> v(&vec);
  CConstGenericIterator<std::list<int>> l(&list);
  CGenericIterator<std::list<int>> none;
  // Next returns the iterator, so calls chain. Past the end it stays put.
  v.Next().Next().Next();
  l.Next().Next();
  none.Next();
  EXPECT_TRUE(v.IsEnd() && l.IsEnd() && none.IsEnd());
  EXPECT_EQ(v.TryGet(), nullptr);
  EXPECT_EQ(l.TryGet(), nullptr);
  EXPECT_EQ(none.TryGet(), nullptr);
  EXPECT_THROW(v.Get(), std::out_of_range);
  EXPECT_THROW(l.Get(), std::out_of_range);
  EXPECT_THROW(none.Get(), std::out_of_range);

  // The vector walk stopped at index 1, the end, so the element appended there is found.
  vec.push_back(2);  // an element appended after the end was reached is still found
  ASSERT_TRUE(v.IsValid());
  EXPECT_EQ(v.Get(), 2);
}

TEST(GenericIterator, ElementsAppendedDuringAWalkAreReached) {
  // Growing the vector reallocates it many times; an element pointer would dangle.
  std::vector<std::wstring> names{L"a"};
  std::vector<std::wstring> seen;
  for (CGenericIterator<decltype(names)> it(&names); it.IsValid(); it.Next()) {
    seen.push_back(it.Get());
    // The vector grows to 100 while it is walked; seen matching names shows that every appended
    // element was visited in order.
    if (names.size() < 100) names.push_back(it.Get() + L"+");
  }
  EXPECT_EQ(seen, names);

  std::list<int> list{0};
  int last = 0;
  for (CGenericIterator<decltype(list)> it(&list); it.IsValid(); it.Next()) {
    last = it.Get();
    if (last < 5) list.push_back(last + 1);
  }
  EXPECT_EQ(last, 5);
}

TEST(GenericIterator, WalksEverySupportedContainer) {
  std::unordered_map<std::string, int> hash{{"a", 1}, {"b", 2}, {"c", 3}};
  boost::unordered_map<std::string, int> boostHash(hash.begin(), hash.end());
  using Entries = std::set<std::pair<std::string, int>>;
  const Entries expected(hash.begin(), hash.end());

  // Hash order is unspecified, so the results are compared as sets.
  auto fromStd = Collect(CConstGenericIterator<decltype(hash)>(&hash));
  auto fromBoost = Collect(CGenericIterator<decltype(boostHash)>(&boostHash));
  EXPECT_EQ(Entries(fromStd.begin(), fromStd.end()), expected);
  EXPECT_EQ(Entries(fromBoost.begin(), fromBoost.end()), expected);

  std::list<int> list{3, 4};
  EXPECT_EQ(Collect(CConstGenericIterator<decltype(list)>(&list)), (std::vector<int>{3, 4}));
}

// Erasing while a walk is kept never leaves it on a freed node: it reads the element now
// at its place, or is at the end.
TEST(GenericIterator, ErasingDuringAWalkMovesTheWalkOn) {
  std::list<int> list{1, 2, 3};
  CGenericIterator<decltype(list)> it(&list);
  it.Next();
  // The element under the walk is erased; Get then gives the one after it, 3.
  list.erase(std::next(list.begin()));
  EXPECT_EQ(it.Get(), 3);
  list.clear();
  EXPECT_TRUE(it.IsEnd());
  EXPECT_EQ(it.TryGet(), nullptr);

  std::unordered_map<int, int> hash{{1, 1}, {2, 2}};
  CConstGenericIterator<decltype(hash)> walk(&hash);
  walk.Next();
  // Erasing the key the walk stands on in this two-entry map leaves it at the end. After the 100
  // inserts it is valid again, and every value equals its key.
  hash.erase(walk.Get().first);
  EXPECT_TRUE(walk.IsEnd());
  for (int i = 0; i < 100; ++i) hash[i] = i;  // rehashes
  ASSERT_TRUE(walk.IsValid());
  EXPECT_EQ(walk.Get().second, walk.Get().first);
}

TEST(GenericIterator, ReadWriteAndReadOnlyAccess) {
  std::vector<int> vec{1, 2};
  CGenericIterator<decltype(vec)> writer(&vec);
  // Get and TryGet of the writable iterator give references into the container.
  writer.Get() = 10;
  writer.Next();
  *writer.TryGet() = 20;
  EXPECT_EQ(vec, (std::vector<int>{10, 20}));

  CConstGenericIterator<decltype(vec)> reader(&vec);
  static_assert(std::is_same_v<decltype(reader.Get()), const int&>);
  static_assert(std::is_same_v<decltype(reader.TryGet()), const int*>);
  // A copy is a separate walk: moving reader leaves copy on the first element.
  CConstGenericIterator<decltype(vec)> copy = reader;
  reader.Next();
  EXPECT_EQ(copy.Get(), 10);
  EXPECT_EQ(reader.Get(), 20);
}

}  // namespace
}  // namespace tarn::misc
