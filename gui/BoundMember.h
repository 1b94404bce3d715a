#pragma once
#include "core/Object.h"

#include <concepts>
#include <memory>

namespace ZARN {

// A member function of any receiver class, bound to its receiver, that takes a Parameter& and
// answers a Result. The receiver's class is known only where the member is bound; the entries
// that store a BoundMember call it through a virtual, so no member pointer is ever converted
// to another class. A virtual member runs the receiver's override.
template <class Result, class Parameter> class BoundMember {
public:
    template <class Receiver, class Owner>
    requires std::derived_from<Receiver, Owner> && std::derived_from<Receiver, Object>
    BoundMember(Receiver* receiver, Result (Owner::*member)(Parameter&))
        : receiver(receiver), invoker(std::make_unique<Invoker<Owner>>(receiver, member)) {}

    Result operator()(Parameter& parameter) const { return invoker->call(parameter); }
    Object* getReceiver() const { return receiver; }

private:
    struct Call {
        virtual ~Call() = default;
        virtual Result call(Parameter& parameter) const = 0;
    };

    template <class Owner> struct Invoker : Call {
        Invoker(Owner* receiver, Result (Owner::*member)(Parameter&))
            : receiver(receiver), member(member) {}
        Result call(Parameter& parameter) const override { return (receiver->*member)(parameter); }
        Owner* receiver;
        Result (Owner::*member)(Parameter&);
    };

    Object* receiver;
    std::unique_ptr<Call> invoker;
};

} // namespace ZARN
