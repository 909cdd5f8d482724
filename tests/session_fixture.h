// A real game started as main() starts it (Session, headless backend), on
// a screen of a given size, with pointer helpers that press where things
// are drawn.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/session.h"
#include "platform/engine.h"

namespace testing_world {

class PlayedSession {
 public:
  // `level` > 0: that level's battle; otherwise `scene`. `saved`: progress
  // the player already has when the game starts.
  explicit PlayedSession(int level, int w = 1280, int h = 720, int scene = -1, float dpi = 0,
                         const std::map<std::string, int>& saved = {}) {
    eng::Display d;
    d.width = w;
    d.height = h;
    d.dpi = dpi;
    backend_.SetDisplay(d);
    game::SessionOptions o;
    o.memoryStore = true;
    o.level = level;
    o.scene = scene;
    session_ = std::make_unique<game::Session>(o, backend_);
    for (auto& [key, value] : saved) session_->store().SetInt(key, value);
    std::string error;
    EXPECT_TRUE(session_->Start(&error)) << error;
    Frames(2);
  }
  eng::World& world() { return session_->world(); }
  game::Session& session() { return *session_; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Frame();
  }
  // One drawn frame with the pointer in this state.
  void Pointer(bool pressed, bool held, bool released, eng::Vec2 view) {
    eng::PointerState p;
    p.pressed = pressed;
    p.held = held;
    p.released = released;
    p.view = view;
    backend_.QueuePointer(p);
    session_->Frame();
  }
  void Tap(eng::Vec2 view) {
    Pointer(true, true, false, view);
    Pointer(false, false, true, view);
  }
  void TapWorld(eng::Vec2 world) { Tap(ViewOfWorld(world)); }
  eng::Vec2 ViewOfWorld(eng::Vec2 world) { return session_->world().mainCamera()->WorldToView(world); }
  // Where a widget is drawn, in view coordinates.
  eng::Vec2 ViewOf(const eng::Widget& w) {
    eng::ScreenFrame f = world().screen();
    eng::Canvas* cv = w.canvas();
    return f.PixelToView(eng::PlaceWidget(w, *cv, eng::CanvasScale(*cv, f), f).centre);
  }
  // The first active button with that handler (a failure if none).
  eng::Button* ButtonWith(const std::string& handler) {
    eng::Button* b = nullptr;
    world().ForEachActive([&](eng::GameObject* o) {
      if (auto* c = o->GetComponent<eng::Button>(); !b && c && c->handler == handler) b = c;
    });
    EXPECT_TRUE(b) << "no button " << handler;
    return b;
  }
  eng::Vec2 ViewOfButton(const std::string& handler) {
    eng::Button* b = ButtonWith(handler);
    return b ? ViewOf(*b) : eng::Vec2{};
  }

 private:
  eng::HeadlessBackend backend_;
  std::unique_ptr<game::Session> session_;
};

}  // namespace testing_world
