#pragma once

// A value handed from each piece of a file to the next, as soon as each is known.

#include <atomic>
#include <cstdint>
#include <optional>

#include "ops/Patience.h"

namespace zelvar::ops {

// Relay carries a value through the pieces that two lanes work on (TwoLanes), in the pieces'
// order: each piece leaves one for the piece after it. A lane that has read its piece takes what
// the piece before left, spinning a little for it, so that work which depends on the text before
// the piece need not wait for its turn: the other lane leaves its value as soon as it has read
// its own piece, before its work. When the value is slow to come (the other lane failed, or lost
// its core), the lane leaves the work to its turn, where the value is sure to be there.
//
// Piece i's value sits in slot i % 2 until piece i + 2 leaves its own, which needs piece i + 1's,
// which piece i + 1 leaves only after it has taken piece i's: so a slot is never written while
// the lane that wants it may still be copying it. What Take and InTurn give are copies, which
// stay as they are after the piece has left its own value.
template <class Value>
class Relay {
 public:
  // first is what comes before the first piece.
  explicit Relay(const Value& first) : first_(first) {}

  // Take gives what piece index - 1 left, waiting as patience allows; nothing when it did not
  // come in time.
  std::optional<Value> Take(std::uint64_t index, Patience& patience) const {
    if (index == 0) return first_;
    const Slot& slot = slots_[(index - 1) % 2];
    if (!patience.Spin([&] { return slot.left.load(std::memory_order_acquire) == index; }))
      return std::nullopt;
    return slot.value;
  }

  // InTurn gives what piece index - 1 left, in piece index's turn, when the piece before has been
  // finished and so has left its value. A copy: once piece index leaves its own, piece index + 1
  // may leave its value in the same slot.
  Value InTurn(std::uint64_t index) const {
    return index == 0 ? first_ : slots_[(index - 1) % 2].value;
  }

  // Leave leaves piece index's value for the piece after it; once for each piece, in order.
  void Leave(std::uint64_t index, const Value& value) {
    Slot& slot = slots_[index % 2];
    slot.value = value;
    slot.left.store(index + 1, std::memory_order_release);
  }

 private:
  struct Slot {
    std::atomic<std::uint64_t> left{0};  // one more than the piece whose value is here
    Value value{};
  };

  const Value first_;
  Slot slots_[2];
};

}  // namespace zelvar::ops
