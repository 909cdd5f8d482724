// The battle camera: dragged by the player within the map's bounds, with
// the interface canvas kept on screen and objects that ride along with it.
#pragma once
#include "platform/engine.h"

namespace presentation {

// The part of a level the camera may show, centred on its object. Levels
// carry one (on their ground); a scene without one keeps the camera still.
class CameraBounds : public eng::Component {
  ENG_COMPONENT(CameraBounds)
  static void Reflect(eng::Reflector<CameraBounds>& r) {
    r.field("size", &CameraBounds::size);
    r.field("start", &CameraBounds::start);
  }
  eng::Vec2 size{17.78f, 10};
  // Where the view opens, from the map's centre (kept inside the map), so
  // a level shows the road its first wave takes; (0, 0): where the scene
  // puts the camera.
  eng::Vec2 start{0, 0};
  void Validate(eng::LoadContext& ctx) const override;
};

// On the main camera's object. A press on the field that moves further than
// a small dead zone drags the view; presses taken by a button or by an
// object that handles taps (towers, markers, the rally flag) never do.
class CameraDrag : public eng::Behaviour {
  ENG_COMPONENT(CameraDrag)
  static void Reflect(eng::Reflector<CameraDrag>& r) { r.field("dragSpeed", &CameraDrag::dragSpeed); }
  float dragSpeed = 0.5f;  // world units per full view of pointer travel
  eng::Ref<eng::GameObject> map;
  float SizeXmap = 0, SizeYmap = 0;
  float h = 0, w = 0;
  float distanceX = 0, distanceY = 0;
  eng::Ref<eng::Camera> cam;
  eng::Vec2 oldPos, panOrigin;

  void Start() override;
  void Update() override;
  // Whether the latest press has dragged the view (until the next press):
  // its release is the end of a drag, not a tap.
  bool draggedView() const { return dragged_; }

 private:
  // The view's size follows the window, so the travel is worked out again
  // whenever it is needed.
  void Measure();
  void Clamp();
  enum class Drag { None, Waiting, Moving } drag_ = Drag::None;
  bool dragged_ = false;
};

// Makes the interface canvas on its object a screen canvas drawn over the
// main camera's view, so it stays put while the view moves.
class SetUpCamera : public eng::Behaviour {
  ENG_COMPONENT(SetUpCamera)
  static void Reflect(eng::Reflector<SetUpCamera>&) {}
  void Start() override;
};

// Keeps its object at the followed object's x and y.
class FollowCamera : public eng::Behaviour {
  ENG_COMPONENT(FollowCamera)
  static void Reflect(eng::Reflector<FollowCamera>& r) { r.field("_cam", &FollowCamera::_cam); }
  eng::Ref<eng::GameObject> _cam;
  void Update() override;
};

void RegisterCameraTypes();

}  // namespace presentation
