#pragma once

#include <string>

#include "engine/base/Ref.h"

// One arithmetic exercise: operands, correct and given result, the texts the screens show and
// the three answer choices offered when the level is answered with buttons.
class Som : public engine::Ref {
public:
    static constexpr int kNietBeantwoord = -10000;

    static Som* create();

    Som() = default;
    ~Som() override;

    virtual int getEerste() const;
    virtual void setEerste(int value);
    virtual int getTweede() const;
    virtual void setTweede(int value);
    virtual int getJuisteUitkomst() const;
    virtual void setJuisteUitkomst(int value);
    virtual int getGegevenUitkomst() const;
    virtual void setGegevenUitkomst(int value);

    bool init();

    // The operation (a LevelCatalogue code); a practice round mixes them.
    int getSoort() const { return soort; }
    void setSoort(int value) { soort = value; }

    int getKeuze1() const { return keuze1; }
    int getKeuze2() const { return keuze2; }
    int getKeuze3() const { return keuze3; }

    // Makes three different choices, the correct result and two wrong ones drawn from
    // uitkomstMin … uitkomstMax − 1, then shuffles them.
    void maakUitkomsten(int juisteUitkomst, int uitkomstMin, int uitkomstMax);
    // 20 random swaps of neighbouring choices.
    void husselUitkomsten();
    void wissel1en2();
    void wissel2en3();

private:
    bool choicesDiffer() const;
    // Used only when the bounds hold fewer than two wrong values: takes the free values inside
    // the bounds, then the nearest ones outside them.
    void kiesUitkomstenBuitenGrenzen(int juiste, int uitkomstMin, int uitkomstMax);

    int keuze1 = 0;
    int keuze2 = 0;
    int keuze3 = 0;

public:
    std::string somString;
    std::string uitkomstString;

private:
    // Set by the generator before use; zero only so that an unfilled exercise reads defined.
    int eerste = 0;
    int tweede = 0;
    int soort = 0;
    int juisteUitkomst = kNietBeantwoord;
    int gegevenUitkomst = kNietBeantwoord;
};
