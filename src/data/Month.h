#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamisko {

// A calendar month, counted in months from January of year 0 so that months compare and
// step by plain arithmetic.
class Month final
{
public:
    constexpr Month() = default;
    static constexpr Month of(int year, int month) { return Month(year * 12 + (month - 1)); }
    // The month that holds a day number.
    static Month containing(int32_t dayNumber);
    // "yyyy-mm" in the years 1 to 9999; none for anything else.
    static std::optional<Month> parse(std::string_view text);

    constexpr int year() const { return count_ / 12; }
    constexpr int month() const { return count_ % 12 + 1; } // 1 = January
    int32_t firstDay() const;
    int32_t lastDay() const;
    std::string iso() const; // "yyyy-mm"

    constexpr Month operator+(int months) const { return Month(count_ + months); }
    constexpr Month operator-(int months) const { return Month(count_ - months); }
    constexpr int operator-(Month other) const { return count_ - other.count_; }
    constexpr Month& operator++()
    {
        ++count_;
        return *this;
    }
    friend constexpr bool operator==(Month, Month) = default;
    // Spelled out rather than <=>: the headers of <compare> trip up moc in the windows'
    // headers that include this one.
    friend constexpr bool operator<(Month a, Month b) { return a.count_ < b.count_; }
    friend constexpr bool operator>(Month a, Month b) { return b < a; }
    friend constexpr bool operator<=(Month a, Month b) { return !(b < a); }
    friend constexpr bool operator>=(Month a, Month b) { return !(a < b); }

private:
    constexpr explicit Month(int32_t count) : count_(count) {}
    int32_t count_ = 0;
};

// The month of each day of a walk over movements: the month found last is kept, so that
// a log in date order costs a comparison per movement.
class MonthOfDay final
{
public:
    Month operator()(int32_t dayNumber)
    {
        if (dayNumber < start_ || dayNumber > end_) {
            month_ = Month::containing(dayNumber);
            start_ = month_.firstDay();
            end_ = month_.lastDay();
        }
        return month_;
    }

private:
    int32_t start_ = 1;
    int32_t end_ = 0;
    Month month_;
};

} // namespace tamisko
