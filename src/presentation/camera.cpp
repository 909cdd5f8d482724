#include "presentation/camera.h"

#include <algorithm>
#include <cmath>

namespace presentation {

namespace {
constexpr float kCameraZ = -10;
// A press must travel this share of the minimum tap size before it drags,
// so a tap that wobbles does not nudge the view.
constexpr float kDeadZoneOfTap = 0.25f;
}  // namespace

void CameraBounds::Validate(eng::LoadContext& ctx) const {
  if (size.x > 0 && size.y > 0) return;
  eng::FieldScope f(ctx, "size");
  ctx.Fail("must be positive on both axes");
}

void CameraDrag::Start() {
  cam = gameObject()->GetComponent<eng::Camera>();
  Measure();
  Clamp();
}

void CameraDrag::Measure() {
  if (!cam) return;
  // The level is copied in by the loader's own set-up, which may come
  // after this one: look until it is there.
  if (!map)
    if (auto* bounds = eng::TheWorld().FindObjectOfType<CameraBounds>()) {
      map = bounds->gameObject();
      SizeXmap = 0.5f * bounds->size.x;
      SizeYmap = 0.5f * bounds->size.y;
      // Without a start of its own the view opens where the scene put it.
      eng::Vec3 at = map->position();
      if (bounds->start.x != 0 || bounds->start.y != 0)
        gameObject()->setPosition({at.x + bounds->start.x, at.y + bounds->start.y, kCameraZ});
    }
  h = cam->orthographicSize;
  w = cam->halfWidth();
  // On an axis where the map is smaller than the view there is no travel:
  // the camera stays on the map's centre rather than showing past its edge.
  distanceX = std::max(0.f, SizeXmap - w);
  distanceY = std::max(0.f, SizeYmap - h);
}

void CameraDrag::Clamp() {
  if (!map) return;
  eng::Vec3 centre = map->position();
  eng::Vec3 p = gameObject()->position();
  p.x = std::clamp(p.x, centre.x - distanceX, centre.x + distanceX);
  p.y = std::clamp(p.y, centre.y - distanceY, centre.y + distanceY);
  p.z = kCameraZ;
  gameObject()->setPosition(p);
}

void CameraDrag::Update() {
  Measure();
  if (eng::Input::GetMouseButtonDown()) {
    drag_ = eng::TheWorld().pressTaken() ? Drag::None : Drag::Waiting;
    oldPos = gameObject()->position().xy();
    panOrigin = eng::Input::viewPosition();
    dragged_ = false;
  }
  if (!eng::Input::GetMouseButton()) drag_ = Drag::None;
  if (drag_ == Drag::Waiting) {
    eng::ScreenFrame f = eng::TheWorld().screen();
    eng::Vec2 moved = f.ViewToPixel(eng::Input::viewPosition()) - f.ViewToPixel(panOrigin);
    if (moved.length() > f.minTapPixels() * kDeadZoneOfTap) {
      drag_ = Drag::Moving;
      dragged_ = true;
    }
  }
  if (drag_ == Drag::Moving) {
    eng::Vec2 to = oldPos - (eng::Input::viewPosition() - panOrigin) * dragSpeed;
    gameObject()->setPosition({to.x, to.y, kCameraZ});
  }
  Clamp();
}

void SetUpCamera::Start() {
  if (auto* canvas = gameObject()->GetComponent<eng::Canvas>()) canvas->screenSpace = true;
}

void FollowCamera::Update() {
  if (!_cam) return;
  eng::Vec3 at = _cam->position();
  gameObject()->setPosition({at.x, at.y, 0});
}

void RegisterCameraTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<CameraBounds>();
  r.add<CameraDrag>();
  r.add<SetUpCamera>();
  r.add<FollowCamera>();
}

}  // namespace presentation
