/*
 * Saves a kept result by taking one view of its bytes and passing that to the string_view Save.
 */
#include "ops/KeptResult.h"

namespace zelvar::ops {

Outcome Save(const KeptResult& kept, const std::string& name, const Progress& progress) {
  std::error_code error;
  std::string_view bytes = kept.View(error);
  if (error) return Outcome::Failed(Outcome::Where::Source, error.message());
  return Save(bytes, name, progress);
}

}  // namespace zelvar::ops
