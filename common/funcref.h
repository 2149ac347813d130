// A non-owning reference to something callable: a plain function, or a
// lambda or function object that outlives every call made through the
// reference (typically a lambda holding the state it evaluates). The root
// finder and the integrator take their function this way, so a kernel can
// be handed the state of one computation without reaching for it.
#pragma once

#include <type_traits>

template <typename Sig>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
 public:
  FunctionRef() = default;  // no function
  FunctionRef(R (*f)(Args...)) : plain_(f) {}  // NOLINT: converts freely
  template <typename Fn>
    requires(!std::is_function_v<Fn> && !std::is_same_v<std::remove_cv_t<Fn>, FunctionRef> &&
             std::is_invocable_r_v<R, Fn&, Args...>)
  FunctionRef(Fn& f)  // NOLINT: converts freely
      : call_([](void* c, Args... a) -> R { return (*static_cast<Fn*>(c))(a...); }),
        ctx_(const_cast<void*>(static_cast<const void*>(&f))) {}

  explicit operator bool() const { return plain_ != nullptr || call_ != nullptr; }
  R operator()(Args... a) const { return plain_ ? plain_(a...) : call_(ctx_, a...); }

 private:
  R (*plain_)(Args...) = nullptr;
  R (*call_)(void*, Args...) = nullptr;
  void* ctx_ = nullptr;
};
