/*
 * Tests CRefCountedObj through boost::intrusive_ptr. The count follows the owners, the last owner
 * deletes through a base pointer so the derived destructor runs, and copying or assigning an
 * object carries none of its count.
 */
#include "misc/RefCountedObj.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

namespace tarn::misc {
namespace {

// The destructor sets the flag it points to, which shows when deletion happened.
struct Tracked : CRefCountedObj {
  explicit Tracked(bool* destroyed) : destroyed(destroyed) {}
  ~Tracked() override { *destroyed = true; }
  bool* destroyed;
};

TEST(RefCountedObj, LastOwnerDestroysTheWholeObject) {
  bool destroyed = false;
  boost::intrusive_ptr<CRefCountedObj> owner(new Tracked(&destroyed));
  EXPECT_EQ(owner->GetRefCount(), 1);
  {
    boost::intrusive_ptr<const CRefCountedObj> second = owner;
    EXPECT_EQ(owner->GetRefCount(), 2);
  }
  EXPECT_FALSE(destroyed);
  owner.reset();
  EXPECT_TRUE(destroyed);
}

TEST(RefCountedObj, CopyAndAssignmentNeverTakeTheCount) {
  bool destroyedA = false, destroyedB = false, destroyedCopy = false;
  boost::intrusive_ptr<Tracked> a(new Tracked(&destroyedA));
  boost::intrusive_ptr<Tracked> b1(new Tracked(&destroyedB)), b2 = b1, b3 = b1;

  // The copied object starts at count 0, and b1 keeps 3.
  Tracked copy(*b1);
  copy.destroyed = &destroyedCopy;
  EXPECT_EQ(copy.GetRefCount(), 0);
  EXPECT_EQ(b1->GetRefCount(), 3);

  *a = *b1;
  // Assignment also copied b1's flag pointer, so it is pointed back to destroyedA before the
  // reset.
  a->destroyed = &destroyedA;
  EXPECT_EQ(a->GetRefCount(), 1);
  EXPECT_EQ(b1->GetRefCount(), 3);
  a.reset();
  EXPECT_TRUE(destroyedA);
  EXPECT_FALSE(destroyedB);
}

}  // namespace
}  // namespace tarn::misc
