// A ground attacker (tag "Enemy"): walks its own shifted copy of a path to
// the goal, faces and animates as it goes, and costs a life on arrival.
// A unit that claims it and strikes makes it stand and fight back.
// Hits go through TakeDamePhysic / TakeDamageMagic; at 0 health it dies,
// leaves its death effect, pays its bounty and is removed a second later.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace battle {

// Health a hit takes away once armour or magic resistance is subtracted.
int DameAfter(int dame, int reduction);
// Sets a health bar fill for the health left: x scale currentHeal / maxHeal,
// y and z the unit's own; (0, 1, 1) once nothing is left.
void ShowHeal(eng::GameObject* slider, const eng::GameObject* unit, float currentHeal, float maxHeal);
// A path's waypoints and this unit's own shifted copy of each, in order.
void ShiftedDestinations(eng::GameObject* path, std::vector<eng::Ref<eng::GameObject>>& waypoints,
                         std::vector<eng::Vec3>& destinations);
// The attacker's own picture: on itself, else on its first child.
eng::SpriteRenderer* OwnSprite(eng::GameObject* unit);
// The health bar divides by maxHeal, so data must keep it above 0.
void RequireMaxHeal(float maxHeal, eng::LoadContext& ctx);
// Every attacker that gets through costs at least one life.
void RequireLifeCost(int lifeCost, eng::LoadContext& ctx);
// The last full search for the nearest destination. No other destination
// can have come nearer than the runner-up's distance then, less the way
// walked since; while the chosen one is nearer still, the choice stands
// without measuring the rest.
struct DestinationMemo {
  const eng::Vec3* list = nullptr;  // the list searched, as it was
  size_t size = 0;
  size_t chosen = 0;
  eng::Vec3 from, value;
  float runnerUp = 0;
};
// The nearest destination within reach becomes `point` (a later one wins a
// tie); `flat` measures on x and y only. Returns false if none is in reach.
// With a memo, a walker asking every frame is answered without a full
// search while the answer cannot have changed; a list rebuilt in place
// needs a fresh memo.
bool ChooseDestination(const std::vector<eng::Vec3>& destinations, eng::Vec3 pos, bool flat, eng::Vec3& point,
                       DestinationMemo* memo = nullptr);
// Drops the first destination at `point`; true if there was one.
bool RemoveReached(std::vector<eng::Vec3>& destinations, eng::Vec3 point);
// Faces the unit toward a point, flipping its health bar holder with it.
void FaceToward(eng::GameObject* unit, eng::Vec3 point);
// At the goal (the last destination): costs `lives` lives and removes the unit.
bool ArriveAtGoal(eng::GameObject* unit, const std::vector<eng::Vec3>& destinations, eng::Vec3 pos, int lives);

class EnemyController : public eng::Behaviour {
  ENG_COMPONENT(EnemyController)
  // Template values: maxHeal, Dame, movespeed (units/s), Armor,
  // ResistanMagic, searchvalue (0.1), isRange, radius, bloodEffect,
  // blood_pos, coin, lifeCost (lives taken at the goal, 1). Path is normally set by the wave spawner.
  // Children: "HealBar" holding "slider"; the sprite is on the enemy or its
  // first child.
  static void Reflect(eng::Reflector<EnemyController>& r);

  float maxHeal = 1;
  float currentHeal = 0;
  int Dame = 0;
  float movespeed = 1;
  int Armor = 0;
  int ResistanMagic = 0;
  float searchvalue = 0.1f;
  eng::Ref<eng::GameObject> slider;
  eng::Ref<eng::Animator> _anim;
  bool isDead = false;
  eng::Ref<eng::GameObject> Path;
  std::vector<eng::Ref<eng::GameObject>> Paths;
  std::vector<eng::Vec3> Paths_Pos;  // destinations not yet reached
  eng::Vec3 PointToMove;
  eng::Ref<eng::GameObject> _KnightToFight;
  bool StartAttack = false;
  bool isRange = false;
  bool isAttacking = false;
  float radius = 0;
  eng::TemplateRef bloodEffect;
  eng::Ref<eng::GameObject> blood_pos;
  int coin = 0;
  int lifeCost = 1;
  eng::Ref<eng::SpriteRenderer> _sprite;

  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;

  void FindPath();
  void MoveToPath();
  // Fighting the allied unit in _KnightToFight (the claimer): melee blows
  // once a second; ranged enemies shoot within radius and strike up close.
  void FightStep();
  void FindKnight();
  void AttackKnight();
  void GiveDame();
  void ShootKnight();
  void SetAttackingFalse();
  float getminSpeed() const;
  void CheckFlip(eng::Vec3 point);
  // Hits from anything; ignored once health is 0 or less.
  void TakeDamePhysic(int _dame);
  void TakeDamageMagic(int _dame);

  // |50 - r| clamped to 1..150, r = (y - 1) * factor rounded: lower is nearer.
  static int SortingOrderFor(float y, float factor);
  // "Change" while walking toward `dest` from `pos`: 0 sideways, 1 up, 2 down.
  static int WalkChange(eng::Vec3 pos, eng::Vec3 dest);

 private:
  void TakeHit(int dealt);
  void Die();
  DestinationMemo nearest_;
};

}  // namespace battle
