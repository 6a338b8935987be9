#ifndef GUI_ELEMENT_ANIMATOR_H
#define GUI_ELEMENT_ANIMATOR_H
/*
 * The small animation state every picture-set element carries (and every
 * picture set once more for itself): timed fades, a flash between two
 * levels and a rise/fall pulse produce the alpha; an oscillation or a
 * repeated sweep gives a position offset; a rotation gives an angle.
 * Advanced with dt in seconds by its owner. Copyable.
 */

class CElementAnimator {
public:
    // value starts at 1.0 for an element's animator, 0.0 for a set's.
    explicit CElementAnimator(double initialValue = 1.0);

    // Fades continue from the current value at the same rate; a fade stops a flash.
    void StartFadeIn(double duration);
    void StartFadeOut(double duration);
    void StartFadeInWithPulse(double duration, double rise, double fall, int count);
    void StartFadeOutWithPulse(double duration, double rise, double fall, int count);
    // Ignored while flashing. One swing low -> high -> low takes period seconds.
    void StartFlash(double period, double low, double high);
    void StopFlash();
    // Ignored while moving. A period of 0 keeps that axis still.
    void StartOscillation(double periodX, double amplitudeX, double periodY, double amplitudeY);
    // Always (re)starts: sweeps each axis that has a period from the current
    // position towards max, jumps back to min and sweeps again.
    void StartRangeMove(double periodX, double minX, double maxX, double periodY, double minY, double maxY,
        double currentX, double currentY);
    void StartRotation(double period);

    void Update(double dt);

    // False when not moving.
    bool GetOscillationOffset(double* dx, double* dy) const;
    // False when not rotating.
    bool GetRotation(double* angle) const;
    int GetPulseCount() const;
    double GetPulseLevel() const;

    double Value() const { return m_value; }
    void SetValue(double v) { m_value = v; }
    // The value is written to *target after every update; null for none.
    void SetTarget(double* target) { m_target = target; }
    bool IsFadingIn() const { return m_fadingIn; }
    bool IsFadingOut() const { return m_fadingOut; }
    bool IsFlashing() const { return m_flashing; }
    bool IsMoving() const { return m_moving; }

private:
    double m_fadeElapsed = 0;
    double m_fadeDuration = 0;
    double m_value;
    bool m_fadingIn = false;
    bool m_fadingOut = false;
    double* m_target = nullptr;

    bool m_flashing = false;
    double m_flashDirection = 1.0;
    double m_flashPhase = 0;
    double m_flashSpeed = 0;
    double m_flashLow = 0;
    double m_flashHigh = 0;

    bool m_pulseOn = false;
    int m_pulseCount = 0;
    double m_pulseRise = 0;
    double m_pulseFall = 0;
    double m_pulseElapsed = 0;

    bool m_moving = false;
    double m_moveTime = 0;
    double m_speedX = 0, m_speedY = 0;
    double m_amplitudeX = 0, m_amplitudeY = 0;
    double m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;

    bool m_rotating = false;
    double m_angle = 0;
    double m_angularSpeed = 0;
};

#endif
