/*
 * Adds the engine's component types to the shared registry; a new one needs its own line here
 * before data can use it.
 */
#include "platform/engine.h"

namespace eng {

void RegisterEngineTypes() {
  auto& r = TypeRegistry::get();
  r.add<Camera>();
  r.add<SpriteRenderer>();
  r.add<Canvas>();
  r.add<Modal>();
  r.add<Text>();
  r.add<Image>();
  r.add<Button>();
  r.add<Anchor>();
  r.add<ThumbSized>();
  r.add<Animator>();
  r.add<AudioSource>();
  r.add<CircleCollider2D>();
  r.add<BoxCollider2D>();
  r.add<PolygonCollider2D>();
  r.add<Rigidbody2D>();
}

}  // namespace eng
