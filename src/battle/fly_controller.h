// A flying attacker (tag "Fly"): follows its own shifted copy of a path in
// three dimensions and costs a life at the goal. It never fights allied
// units; hits of both kinds hurt it silently, and its death pays nothing and
// leaves nothing behind.
#pragma once
#include <vector>

#include "battle/enemy_controller.h"
#include "platform/engine.h"

namespace battle {

class FlyController : public eng::Behaviour {
  ENG_COMPONENT(FlyController)
  // Template values: maxHeal, movespeed (units/s), Armor, ResistanMagic,
  // lifeCost (lives taken at the goal, 1).
  // Path is normally set by the wave spawner.
  // Children: "HealBar" holding "slider"; the sprite is on the flier or its
  // first child.
  static void Reflect(eng::Reflector<FlyController>& r);

  float maxHeal = 1;
  float currentHeal = 0;
  float movespeed = 1;
  int Armor = 0;
  int ResistanMagic = 0;
  eng::Ref<eng::GameObject> slider;
  eng::Ref<eng::Animator> _anim;
  bool isDead = false;
  eng::Ref<eng::GameObject> Path;
  std::vector<eng::Ref<eng::GameObject>> Paths;
  std::vector<eng::Vec3> Paths_Pos;  // destinations not yet reached
  eng::Vec3 PointToMove;
  int lifeCost = 1;
  eng::Ref<eng::SpriteRenderer> _sprite;

  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;

  void FindPath();
  void MoveToPath();
  void CheckFlipWith(eng::Vec3 point);
  // Hits from anything; ignored once health is 0 or less.
  void TakeDamePhysic(int _dame);
  void TakeDamageMagic(int _dame);

  // "Change" while flying toward `dest` from `pos`: 0 sideways, 1 up, 2 down.
  static int FlyChange(eng::Vec3 pos, eng::Vec3 dest);

 private:
  void TakeHit(int dealt);
  void Die();
  DestinationMemo nearest_;
};

}  // namespace battle
