#pragma once
// The fixed-point currency amount: a 64-bit count of ten-thousandths.
#include <compare>
#include <cstdint>

class Currency {
public:
    static constexpr std::int64_t Escala = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromScaled(std::int64_t pDezMilesimos) {
        Currency c;
        c.FValor = pDezMilesimos;
        return c;
    }

    constexpr std::int64_t Scaled() const { return FValor; }
    constexpr double ToDouble() const { return static_cast<double>(FValor) / Escala; }

    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    std::int64_t FValor = 0;
};
