// The drawing model both backends share: camera, sprites, animators and
// interface widgets. Components here hold what is drawn; the backends decide
// how.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/reflect.h"

namespace eng {

// Orthographic camera. The main camera is the first active one.
class Camera : public Component {
  ENG_COMPONENT(Camera)
  static void Reflect(Reflector<Camera>& r) {
    r.field("orthographicSize", &Camera::orthographicSize);
    r.field("aspect", &Camera::aspect);
    r.field("background", &Camera::background);
  }
  float orthographicSize = 5;  // half-height in world units
  float aspect = 16.f / 9.f;   // width / height; the window is letterboxed to it
  Color background{0.1f, 0.1f, 0.12f, 1};

  float halfWidth() const { return orthographicSize * aspect; }
  // view: (0,0) bottom-left to (1,1) top-right of the letterboxed area
  Vec2 ViewToWorld(Vec2 view) const;
  Vec2 WorldToView(Vec2 world) const;

 protected:
  void OnLiveChanged(bool live) override;
};

// Anything drawn: tint and the overlay an animator writes (alpha only;
// animators move, turn and scale their target's transform directly).
class Visual : public Component {
 public:
  static constexpr const char* TypeName = "Visual";
  Color color = Color::white();
  float animAlpha = 1;
};

class SpriteRenderer : public Visual {
  ENG_COMPONENT(SpriteRenderer)
  static void Reflect(Reflector<SpriteRenderer>& r) {
    r.field("sprite", &SpriteRenderer::sprite);
    r.field("size", &SpriteRenderer::size);
    r.field("color", &SpriteRenderer::color);
    r.field("order", &SpriteRenderer::sortingOrder);
    r.field("shown", &SpriteRenderer::shown);
    r.field("pivot", &SpriteRenderer::pivot);
  }
  SpriteRef sprite;
  Vec2 size{1, 1};  // bounds in world units, before the object's scale
  int sortingOrder = 0;
  bool shown = true;
  Vec2 pivot{0.5f, 0.5f};  // point of the sprite placed at the object (0,0 bottom-left)
};

// A canvas's widgets are the Text, Image and Button components in its
// subtree. World-space canvases are drawn over the sprites at world
// positions; screen-space ones use the same units as if the camera stood at
// the origin, so they stay put when the camera moves.
class Canvas : public Component {
  ENG_COMPONENT(Canvas)
  static void Reflect(Reflector<Canvas>& r) {
    r.field("screenSpace", &Canvas::screenSpace);
    r.field("order", &Canvas::sortingOrder);
    r.field("enabled", &Canvas::enabledOnLoad);
  }
  bool screenSpace = false;
  int sortingOrder = 0;
  bool enabledOnLoad = true;

 protected:
  void OnAttached() override { setEnabled(enabledOnLoad); }
};

// Marks a panel that covers everything beneath it (pause, options, the end
// of a battle, their dimmer): its subtree is drawn after every canvas, in
// its own canvas's place and scale, and its buttons take presses first.
class Modal : public Component {
  ENG_COMPONENT(Modal)
  static void Reflect(Reflector<Modal>&) {}
};

class Widget : public Visual {
 public:
  static constexpr const char* TypeName = "Widget";
  template <class C>
  static void ReflectWidget(Reflector<C>& r) {
    r.field("size", &Widget::size);
    r.field("color", &Widget::color);
  }
  Vec2 size{1, 1};
  // Canvas this widget belongs to (nearest ancestor canvas), or null.
  Canvas* canvas() const;
  // Inside a Modal panel of its canvas.
  bool inModal() const;
  // Centre and half extents in the canvas's units (world units for
  // world-space canvases).
  Vec2 CanvasPosition() const;
};

class Text : public Widget {
  ENG_COMPONENT(Text)
  static void Reflect(Reflector<Text>& r) {
    ReflectWidget(r);
    r.field("text", &Text::text);
    r.field("fontSize", &Text::fontSize);
    r.field("align", &Text::align);
    r.field("bold", &Text::bold);
    r.field("outline", &Text::outline);
    r.field("wrap", &Text::wrap);
  }
  std::string text;
  float fontSize = 0.4f;        // line height in canvas units
  std::string align = "center"; // "left", "center", "right"
  bool bold = false;
  bool outline = false;
  bool wrap = false;  // break lines at the widget's width (and at '\n')
  void Validate(LoadContext& ctx) const override;
};

class Image : public Widget {
  ENG_COMPONENT(Image)
  static void Reflect(Reflector<Image>& r) {
    ReflectWidget(r);
    r.field("sprite", &Image::sprite);
    r.field("fillAmount", &Image::fillAmount);
    r.field("fillMethod", &Image::fillMethod);
    r.field("shown", &Image::shown);
  }
  SpriteRef sprite;
  float fillAmount = 1;
  std::string fillMethod = "none";  // "none", "horizontal", "vertical", "radial"
  bool shown = true;
  void Validate(LoadContext& ctx) const override;
};

// A press inside the button's rectangle calls `handler` on the target
// object's components and is consumed: it does not also tap the world.
class Button : public Widget {
  ENG_COMPONENT(Button)
  static void Reflect(Reflector<Button>& r) {
    r.field("size", &Widget::size);
    r.field("handler", &Button::handler);
    r.field("target", &Button::target);
    r.field("interactable", &Button::interactable);
  }
  std::string handler;
  Ref<GameObject> target;  // null: this object
  bool interactable = true;
  void Validate(LoadContext& ctx) const override;
  void Click();
};

// ---- animation data (assets/animations/<name>.json)
struct AnimTrack {
  std::string target;  // child path from the animator's object; "" = itself
  std::vector<std::pair<float, std::string>> sprites;
  std::vector<std::pair<float, Vec2>> offset;
  std::vector<std::pair<float, float>> rotation;
  std::vector<std::pair<float, Vec2>> scale;
  std::vector<std::pair<float, float>> alpha;
};
struct AnimClip {
  float length = 1;
  bool loop = true;
  std::vector<AnimTrack> tracks;
  std::vector<std::pair<float, std::string>> events;  // time, method name
};
struct AnimState {
  std::string name;
  std::string clip;
  int change = -1;        // entered when "Change" equals this (-1: never)
  std::string trigger;    // entered when this trigger is set
  std::string then;       // after a non-looping clip ends, go here
};
struct AnimController {
  std::string file;
  std::map<std::string, AnimClip> clips;
  std::vector<AnimState> states;
  std::string start;
  const AnimState* findState(const std::string& n) const {
    for (auto& s : states)
      if (s.name == n) return &s;
    return nullptr;
  }
};

// Plays an animation controller. State choice: a set trigger enters its
// state; otherwise, when "Change" differs from the current state's value and
// a state has that value, that state is entered. A trigger state plays to
// its end before "Change" may move it on. Disabled, the picture freezes.
class Animator : public Component {
  ENG_COMPONENT(Animator)
  static void Reflect(Reflector<Animator>& r) {
    r.field("controller", &Animator::controller);
    r.field("speed", &Animator::speed);
  }
  AnimRef controller;
  float speed = 1;

  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  const std::string& stateName() const;
  float stateTime() const { return time_; }
  bool IsInState(std::string_view n) const { return stateName() == n; }

  // Called by the world once a frame with the scaled frame time.
  void Advance(float dt);
  void Validate(LoadContext& ctx) const override;

 private:
  // What the animator has applied to one track target. Changes are applied
  // as differences from the last frame's, so game code that moves, turns or
  // flips the same object keeps its own changes.
  struct Rest {
    std::string path;  // child path from the animator's object; "" = itself
    GameObject* obj = nullptr;
    ObjectKey key;
    Vec3 offset;           // added to the local position
    float turn = 0;        // added to the local rotation
    Vec3 factor{1, 1, 1};  // multiplies the local scale
    Vec3 scale{1, 1, 1};   // local scale at capture, for factors that hit 0
    SpriteRef sprite;      // sprite at capture
    SpriteRenderer* renderer = nullptr;  // what a sprite track sets
    Image* image = nullptr;
  };
  // A state of the controller as set-up resolved it: its clip, the state
  // it goes on to, and for each track of the clip its target's rest.
  struct Resolved {
    const AnimState* state = nullptr;
    const AnimClip* clip = nullptr;
    int then = -1;
    std::vector<int> rests;
  };
  void SetUp();
  void Enter(int state);
  void Apply();
  int RestIndex(const std::string& path);
  Rest* Target(int rest);
  void Reset(Rest& r, unsigned channels);
  void FireEvents(const AnimClip& clip, float from, float to, bool fromInclusive);
  const Resolved* current() const { return state_ >= 0 ? &states_[state_] : nullptr; }
  const AnimController* ctrl_ = nullptr;
  std::vector<Resolved> states_;
  std::vector<Rest> rests_;
  std::vector<std::pair<std::string, int>> params_;
  std::vector<std::string> triggers_;
  int state_ = -1;
  float time_ = 0;
  bool fromTrigger_ = false;
  bool ended_ = false;  // a non-looping clip reached its end
};

}  // namespace eng
