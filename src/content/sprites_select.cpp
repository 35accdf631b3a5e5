#include "content/tables.h"
#include "runtime/sprite.h"

namespace game {

// The select screen's life, the sound board and the rating prompt.
void registerSelectLifeSprites() {}

} // namespace game
