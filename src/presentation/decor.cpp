/*
 * Gives a star one random push and a one-second life, and closes a dialog by destroying the object
 * above it.
 */
#include "presentation/decor.h"

namespace presentation {

void StarMove::Start() {
  _rigid = gameObject()->GetComponent<eng::Rigidbody2D>();
  random = eng::Random::Range(0, 2) == 0 ? 1 : -1;
  if (_rigid) {
    float vx = static_cast<float>(random * eng::Random::Range(3, 6));
    float vy = static_cast<float>(eng::Random::Range(4, 8));
    _rigid->velocity = {vx, vy};
  }
  // Outside the check, so a star without a rigid body goes too.
  eng::Destroy(gameObject(), 1);
}

void ShowDialog::Start() {
  // A dialog at the top of the scene stays.
  if (auto* p = gameObject()->parent()) eng::Destroy(p, 0.1f);
}

}  // namespace presentation
