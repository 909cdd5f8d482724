/*
 * Ends or hides objects through timers that call methods by name.
 */
#include "projectiles/timed_effects.h"

namespace projectiles {

void DestroyPartical::Awake() { InvokeRepeating("onDestroy", 1, 10); }
void DestroyPartical::Start() { Invoke("onDestroy", timelife); }
void DestroyPartical::onDestroy() { eng::Destroy(gameObject()); }

void Disactive::Start() {
  wasclick = true;
  TurnOff();
  InvokeRepeating("Update1s", 0, 0.5f);
}

void Disactive::Update1s() { TurnOff(); }

void Disactive::TurnOff() {
  // The flag allows one pending hide at a time; the half-second check catches a notice that was
  // shown again.
  if (gameObject()->activeSelf() && wasclick) {
    wasclick = false;
    Invoke("Off", 1);
  }
}

void Disactive::Off() {
  wasclick = true;
  gameObject()->SetActive(false);
}

}  // namespace projectiles
