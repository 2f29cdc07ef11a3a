#pragma once
// Life marks: how a script's handle to a native object knows that the object has gone.
//
// The lifetime rule of the binding layer. Every object that a script reaches is one of:
//   1. Owned by Lua: made by a constructor call, returned by value, or adopted. Lua deletes
//      it when the last value is collected, unless a holder type or an adopting argument
//      took it over first. Only an object that Lua owns can be adopted: a holder never
//      takes over an object that native code owns (the call is refused with an error).
//   2. Reference counted (intrusive_ptr_add_ref / intrusive_ptr_release): every script
//      handle holds one reference, so the object lives as long as any handle does.
//   3. Owned by native code and life-marked: the class derives from CLifeMarked, or
//      LifeMarkOf<T> is specialised for it. The mark's cell is shared by the object and by
//      every handle of it (and by handles of objects inside it, such as members, and of
//      copies that refer into it, such as iterators), and it outlives the object while any
//      handle holds it. The library checks the cell whenever
//      the handle is used, as the object of a method, property or operator, and as an
//      argument; using a gone object is an error naming the class and the method.
//   4. Owned by native code for as long as the program, the host or the application
//      lives (the application, its managers, singletons): a plain pointer is enough.
// A native class whose objects native code frees while scripts may hold them belongs in
// case 2 or 3. The mark is made on the first push to a script, so objects that scripts
// never see pay one null pointer.
//
// This header has no Lua dependency: engine classes derive from CLifeMarked directly.
#include <atomic>
#include <type_traits>

namespace corvane {

// The cell shared by an object and the script handles and native watches of it. Its
// counts are atomic: the loader thread makes watches too (a font of its texture).
class LifeCell {
 public:
  LifeCell() = default;
  LifeCell(const LifeCell&) = delete;
  LifeCell& operator=(const LifeCell&) = delete;

  bool IsAlive() const { return m_Alive.load(std::memory_order_acquire); }
  void Kill() { m_Alive.store(false, std::memory_order_release); }
  void AddRef() { m_Refs.fetch_add(1, std::memory_order_relaxed); }
  void Release() {
    if (m_Refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

 private:
  ~LifeCell() = default;
  std::atomic<unsigned> m_Refs{1};
  std::atomic<bool> m_Alive{true};
};

// Base of a class whose objects native code may free while scripts hold them.
class CLifeMarked {
 public:
  CLifeMarked() = default;
  // A copy is another object: it gets a mark of its own when a script first sees it.
  CLifeMarked(const CLifeMarked&) {}
  CLifeMarked& operator=(const CLifeMarked&) { return *this; }
  ~CLifeMarked() { EndLife(); }

  // The object's cell, made on first use (the object keeps one reference).
  LifeCell* GetLifeCell() const {
    LifeCell* cell = m_Cell.load(std::memory_order_acquire);
    if (cell) return cell;
    auto* made = new LifeCell;
    if (m_Cell.compare_exchange_strong(cell, made, std::memory_order_acq_rel)) return made;
    made->Release();  // another thread made it first
    return cell;
  }

 protected:
  // For an object that stops being what the handles meant before its memory goes (a
  // slot that is reused for other data): the handles read it as gone from now on.
  void EndLife() {
    LifeCell* cell = m_Cell.exchange(nullptr, std::memory_order_acq_rel);
    if (!cell) return;
    cell->Kill();
    cell->Release();
  }

 private:
  mutable std::atomic<LifeCell*> m_Cell{nullptr};
};

// A native pointer that reads null once its object has gone: for a link that does not own
// its object (a scene's parent level, an object's parent group, a picture's texture from
// the resource table) and whose object a script may free first. T gives its cell with
// GetLifeCell(). It reads and assigns as the plain pointer it replaces.
template <class T>
class LifeWatch {
 public:
  LifeWatch() = default;
  explicit LifeWatch(T* object) { Reset(object); }
  LifeWatch(const LifeWatch& other) { Watch(other.Get(), other.m_Cell); }
  LifeWatch& operator=(const LifeWatch& other) {
    if (this != &other) Watch(other.Get(), other.m_Cell);
    return *this;
  }
  LifeWatch& operator=(T* object) {
    Reset(object);
    return *this;
  }
  ~LifeWatch() { Watch(nullptr, nullptr); }

  // Only this (and assigning a pointer) needs T complete: a class may hold a watch of a
  // class it only declares.
  void Reset(T* object) { Watch(object, object ? object->GetLifeCell() : nullptr); }
  T* Get() const { return m_Cell && m_Cell->IsAlive() ? m_Object : nullptr; }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }

 private:
  void Watch(T* object, LifeCell* cell) {
    if (!object) cell = nullptr;
    if (cell) cell->AddRef();
    if (m_Cell) m_Cell->Release();
    m_Object = object;
    m_Cell = cell;
  }

  T* m_Object = nullptr;
  LifeCell* m_Cell = nullptr;
};

// The life cell of an object of T, or null when T is not life-marked. Specialise it for a
// class that keeps its mark elsewhere.
template <class T, class = void>
struct LifeMarkOf {
  static constexpr bool value = std::is_base_of_v<CLifeMarked, T>;
  static LifeCell* Get(const T* object) {
    if constexpr (value) {
      return static_cast<const CLifeMarked*>(object)->GetLifeCell();
    } else {
      return nullptr;
    }
  }
};

}  // namespace corvane
