#pragma once

// Prints encyclopedia cards and screenshots; the core makes it on demand.
// It comes with the saved-games subsystem, which installs the factory.
class CPrintManager {
 public:
  using Factory = CPrintManager* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  static CPrintManager* Make() { return s_factory != nullptr ? s_factory() : nullptr; }

  virtual ~CPrintManager() = default;
  virtual bool Create() = 0;

 private:
  static inline Factory s_factory = nullptr;
};
