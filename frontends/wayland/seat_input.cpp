/*
 * Turns Wayland seat events into calls on one InputListener. Bind attaches to the seat, whose
 * capabilities event creates or releases the keyboard, pointer and touch objects; their callbacks
 * carry the SeatInput as user data and find it again through Of. Key codes pass through the
 * compositor's keymap and the modifier state before they reach the listener, so a keymap comes
 * first, then modifiers, then keys. Keys held at a late keyboard's first arrival wait in a list
 * until the next modifiers or key event hands them on.
 */
#include "frontends/wayland/seat_input.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <vector>

namespace kaleidoscope {

namespace {

// Caps the events the compositor may send to those the listener tables below fill in; raising it
// means filling more slots, as libwayland aborts on an event whose slot is null.
constexpr uint32_t kSeatVersion = 5;
// The compositor's key codes are the kernel's; xkbcommon counts from 8.
constexpr uint32_t kKeycodeOffset = 8;

}  // namespace

// Static functions in the form libwayland calls. The order of entries in each table is the
// protocol's event order, so an event that is ignored still needs its empty function in place.
struct SeatInput::Listeners {
  static SeatInput& Of(void* data) { return *static_cast<SeatInput*>(data); }

  static void Capabilities(void* data, wl_seat*, uint32_t capabilities) {
    Of(data).SetCapabilities(capabilities);
  }
  static void Name(void*, wl_seat*, const char*) {}
  static constexpr wl_seat_listener kSeat{Capabilities, Name};

  static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    Of(data).TakeKeymap(format, fd, size);
  }
  static void Enter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) {
    SeatInput& input = Of(data);
    // Read and cleared in one go, so only one arrival per keyboard can count; on later ones the
    // held keys belong to another window and are dropped.
    const bool first_arrival = input.keyboard_first_arrival_;
    input.keyboard_first_arrival_ = false;
    if (!first_arrival) return;
    // Read once the modifiers that come next apply: Alt held with Enter is Alt+Enter.
    const auto* held = static_cast<const uint32_t*>(keys->data);
    // The array's size is in bytes: 8 bytes are two key codes. They are copied because the array
    // belongs to the event.
    input.held_at_arrival_.assign(held, held + keys->size / sizeof(uint32_t));
  }
  static void Leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
  static void KeyEvent(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    SeatInput& input = Of(data);
    // Held keys went down before this one, so they go first if no modifiers event has come in
    // between. Releases deliver them too, though a release itself is not reported.
    input.TakeHeldKeys();
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) input.Key(key);
  }
  static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked, uint32_t group) {
    SeatInput& input = Of(data);
    // Before the first keymap there is nothing they apply to.
    if (input.state_ != nullptr) {
      // The compositor has already worked out the masks, so they are set whole, not derived from
      // key events. The group goes in as the locked layout, with the depressed and latched layouts
      // at 0.
      xkb_state_update_mask(input.state_, depressed, latched, locked, 0, 0, group);
    }
    input.TakeHeldKeys();
  }
  static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
  static constexpr wl_keyboard_listener kKeyboard{Keymap,   Enter,     Leave,
                                                  KeyEvent, Modifiers, RepeatInfo};

  static void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface,
                           wl_fixed_t x, wl_fixed_t y) {
    SeatInput& input = Of(data);
    // Stored before the listener is called, so pointer_serial() already gives this arrival's
    // serial when the listener sets a cursor. Coordinates are 24.8 fixed point: 2560 becomes 10.0.
    input.pointer_serial_ = serial;
    if (input.listener_ != nullptr) {
      input.listener_->PointerAt(surface, wl_fixed_to_double(x), wl_fixed_to_double(y), true);
    }
    focus_ = surface;
  }
  static void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) { focus_ = nullptr; }
  static void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    SeatInput& input = Of(data);
    // Motion events do not name their surface, so the one remembered from the enter event is
    // passed on.
    if (input.listener_ != nullptr && focus_ != nullptr) {
      input.listener_->PointerAt(focus_, wl_fixed_to_double(x), wl_fixed_to_double(y), false);
    }
  }
  static void Button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    SeatInput& input = Of(data);
    if (state == WL_POINTER_BUTTON_STATE_PRESSED && input.listener_ != nullptr) {
      input.listener_->Clicked();
    }
  }
  // Each axis event counts as a click whatever its direction or distance, so one turn of the wheel
  // may call Clicked several times.
  static void Axis(void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {
    SeatInput& input = Of(data);
    if (input.listener_ != nullptr) input.listener_->Clicked();
  }
  static void Frame(void*, wl_pointer*) {}
  static void AxisSource(void*, wl_pointer*, uint32_t) {}
  static void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
  static void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
  static constexpr wl_pointer_listener kPointer{PointerEnter, PointerLeave, Motion,     Button,
                                                Axis,         Frame,        AxisSource, AxisStop,
                                                AxisDiscrete, nullptr};  // axis_value120: version 8

  static void Down(void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t, wl_fixed_t,
                   wl_fixed_t) {
    SeatInput& input = Of(data);
    if (input.listener_ != nullptr) input.listener_->Clicked();
  }
  static void Up(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
  static void TouchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
  static void TouchFrame(void*, wl_touch*) {}
  static void Cancel(void*, wl_touch*) {}
  static void Shape(void*, wl_touch*, int32_t, wl_fixed_t, wl_fixed_t) {}
  static void Orientation(void*, wl_touch*, int32_t, wl_fixed_t) {}
  static constexpr wl_touch_listener kTouch{Down,   Up,    TouchMotion, TouchFrame,
                                            Cancel, Shape, Orientation};

  // The surface the pointer is on; one seat, one pointer.
  static inline wl_surface* focus_ = nullptr;
};

SeatInput::SeatInput() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

// The devices go before the seat they came from, and the xkb context last, after ReleaseKeyboard
// has dropped the keymap and state made with it.
SeatInput::~SeatInput() {
  ReleaseKeyboard();
  if (pointer_ != nullptr) wl_pointer_release(pointer_);
  if (touch_ != nullptr) wl_touch_release(touch_);
  if (seat_ != nullptr) wl_seat_release(seat_);
  if (context_ != nullptr) xkb_context_unref(context_);
}

// A seat offered at version 7 is bound at 5, one offered at 4 stays at 4. The listener keeps this
// object's address, so it must not move while bound.
void SeatInput::Bind(wl_registry* registry, uint32_t name, uint32_t version) {
  if (seat_ != nullptr) return;
  seat_ = static_cast<wl_seat*>(
      wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
  wl_seat_add_listener(seat_, &Listeners::kSeat, this);
}

// The event carries the whole set of devices, not a change, so each bit is compared with what
// exists. Going from 3 (pointer and keyboard) to 1 releases the keyboard and leaves the pointer
// alone; a repeated set changes nothing.
void SeatInput::SetCapabilities(uint32_t capabilities) {
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (keyboard && keyboard_ == nullptr) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &Listeners::kKeyboard, this);
    // False for a keyboard found while connecting, since StartedUp is called after that; true for
    // one gained later, including one that returns after being removed.
    keyboard_first_arrival_ = started_up_;
  } else if (!keyboard && keyboard_ != nullptr) {
    ReleaseKeyboard();
  }
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (pointer && pointer_ == nullptr) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &Listeners::kPointer, this);
  } else if (!pointer && pointer_ != nullptr) {
    wl_pointer_release(pointer_);
    pointer_ = nullptr;
    // A released pointer sends no leave event, so the surface is forgotten here.
    Listeners::focus_ = nullptr;
  }
  const bool touch = (capabilities & WL_SEAT_CAPABILITY_TOUCH) != 0;
  if (touch && touch_ == nullptr) {
    touch_ = wl_seat_get_touch(seat_);
    wl_touch_add_listener(touch_, &Listeners::kTouch, this);
  } else if (!touch && touch_ != nullptr) {
    wl_touch_release(touch_);
    touch_ = nullptr;
  }
}

// A keymap that cannot be read or compiled leaves none: keys still count, as keys
// without a symbol.
void SeatInput::TakeKeymap(uint32_t format, int fd, uint32_t size) {
  // The old keymap goes even when the new one fails, so keys are not read with a layout the
  // compositor has dropped. The modifier state goes with it and starts empty until the next
  // modifiers event.
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
  // A size of 0 must be kept out: it cannot be mapped, and size - 1 would wrap round.
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0 && context_ != nullptr) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      // The text ends with a NUL within `size`; the length stops the parser there anyway.
      keymap_ = xkb_keymap_new_from_buffer(context_, static_cast<const char*>(text), size - 1,
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
      munmap(text, size);
    }
  }
  // The descriptor belongs to this program once the event arrives, so it is closed on every path,
  // also for a format that is not read.
  close(fd);
  if (keymap_ != nullptr) state_ = xkb_state_new(keymap_);
}

// Reports one press. With no keymap the KeyPress keeps its defaults, no symbol and no modifiers,
// but is still sent. The kernel's code 28 (Enter) is looked up as 36.
void SeatInput::Key(uint32_t key) {
  if (listener_ == nullptr) return;
  KeyPress press;
  if (state_ != nullptr) {
    const xkb_keycode_t code = key + kKeycodeOffset;
    press.keysym = xkb_state_key_get_one_sym(state_, code);
    const auto active = [this](const char* name) {
      // The result is negative when the keymap has no modifier of that name; comparing with 0
      // makes that count as not held.
      return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    press.shift = active(XKB_MOD_NAME_SHIFT);
    press.ctrl = active(XKB_MOD_NAME_CTRL);
    press.alt = active(XKB_MOD_NAME_ALT);
  }
  listener_->KeyPressed(press);
}

void SeatInput::TakeHeldKeys() {
  std::vector<uint32_t> held;
  // Emptied before the first call, so a listener that handles further events from KeyPressed does
  // not get these keys twice or change the list being walked.
  held.swap(held_at_arrival_);
  for (const uint32_t key : held) Key(key);
}

// Leaves everything as before the first keyboard, so a later one starts without this one's keymap
// or undelivered held keys.
void SeatInput::ReleaseKeyboard() {
  if (keyboard_ != nullptr) wl_keyboard_release(keyboard_);
  keyboard_ = nullptr;
  keyboard_first_arrival_ = false;
  held_at_arrival_.clear();
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
}

}  // namespace kaleidoscope
