/*
 * Turns elapsed time into a value, a position offset, an angle and a pulse level. The Start
 * methods record parameters and reset clocks, Update moves the clocks on, and the getters compute
 * their results from the state Update left. Fades and the flash share m_value, and a running fade
 * holds the flash back. Pulse, movement and rotation keep clocks of their own and run beside them.
 */
#include "gui/element_animator.h"

#include <cmath>

namespace {
// Two pi as the single-precision constant the animations were tuned with.
const double kTwoPi = 6.2831854820251465;
}

CElementAnimator::CElementAnimator(double initialValue)
    : m_value(initialValue)
{
}

void CElementAnimator::StartFadeIn(double duration)
{
    m_fadingIn = true;
    m_fadingOut = false;
    m_fadeDuration = duration;
    // Places the clock where the current value would lie on a full fade: from 0.5 with a duration
    // of 2, elapsed starts at 1 and one second remains.
    m_fadeElapsed = m_value * duration;
    m_flashing = false;
}

void CElementAnimator::StartFadeOut(double duration)
{
    m_fadingOut = true;
    m_fadingIn = false;
    m_fadeDuration = duration;
    // Mirrors the fade-in: from 0.25 with a duration of 4, elapsed starts at 3, leaving one
    // second.
    m_fadeElapsed = (1.0 - m_value) * duration;
    m_flashing = false;
}

void CElementAnimator::StartFadeInWithPulse(double duration, double rise, double fall, int count)
{
    StartFadeIn(duration);
    m_pulseOn = true;
    m_pulseRise = rise;
    m_pulseFall = fall;
    m_pulseCount = count;
    m_pulseElapsed = 0;
}

void CElementAnimator::StartFadeOutWithPulse(double duration, double rise, double fall, int count)
{
    StartFadeOut(duration);
    m_pulseOn = true;
    m_pulseRise = rise;
    m_pulseFall = fall;
    m_pulseCount = count;
    m_pulseElapsed = 0;
}

void CElementAnimator::StartFlash(double period, double low, double high)
{
    if (m_flashing)
        return;
    m_flashing = true;
    m_flashDirection = 1.0;
    m_flashPhase = 0;
    // The phase crosses 0 to 1 twice in each period, hence 2 / period: a period of 4 gives 0.5 per
    // second, two seconds up and two down.
    m_flashSpeed = period != 0 ? 2.0 / period : 0;
    m_flashLow = low;
    m_flashHigh = high;
}

void CElementAnimator::StopFlash()
{
    // The value stays where the flash left it.
    m_flashing = false;
}

void CElementAnimator::StartOscillation(double periodX, double amplitudeX, double periodY, double amplitudeY)
{
    if (m_moving)
        return;
    m_moving = true;
    m_moveTime = 0;
    m_speedX = periodX != 0 ? kTwoPi / periodX : 0;
    m_speedY = periodY != 0 ? kTwoPi / periodY : 0;
    m_amplitudeX = amplitudeX;
    m_amplitudeY = amplitudeY;
}

void CElementAnimator::StartRangeMove(double periodX, double minX, double maxX, double periodY, double minY,
    double maxY, double currentX, double currentY)
{
    m_moving = true;
    // Zero amplitudes are what tell Update and GetOscillationOffset that this is a sweep and not
    // an oscillation.
    m_amplitudeX = 0;
    m_amplitudeY = 0;
    m_moveTime = 0;
    if (periodX == 0) {
        m_speedX = 0;
        m_minX = m_maxX = 0;
    } else {
        m_speedX = 1.0 / periodX;
        // Limits are kept relative to the current position, so the offset starts at 0. For min
        // 100, max 300 and current 150 they become -50 and 150, the progress is 0.25, and -50 +
        // 200 * 0.25 = 0.
        m_minX = minX - currentX;
        m_maxX = maxX - currentX;
        if (maxX != minX)
            m_moveTime = (currentX - minX) / (maxX - minX);
    }
    if (periodY == 0) {
        m_speedY = 0;
        m_minY = m_maxY = 0;
    } else {
        m_speedY = 1.0 / periodY;
        m_minY = minY - currentY;
        m_maxY = maxY - currentY;
        if (maxY != minY)
            m_moveTime = (currentY - minY) / (maxY - minY);
    }
}

void CElementAnimator::StartRotation(double period)
{
    m_rotating = true;
    m_angle = 0;
    m_angularSpeed = period != 0 ? kTwoPi / period : 0;
}

void CElementAnimator::Update(double dt)
{
    if (m_fadingIn) {
        m_fadeElapsed += dt;
        m_value = m_fadeDuration > 0 ? m_fadeElapsed / m_fadeDuration : 1.0;
        // A zero duration also ends here, at the first update, on exactly 1.0.
        if (m_fadeElapsed >= m_fadeDuration) {
            m_value = 1.0;
            m_fadingIn = false;
        }
    }
    if (m_fadingOut) {
        m_fadeElapsed += dt;
        m_value = m_fadeDuration > 0 ? 1.0 - m_fadeElapsed / m_fadeDuration : 0.0;
        if (m_fadeElapsed >= m_fadeDuration) {
            m_value = 0.0;
            m_fadingOut = false;
        }
    }
    if (!m_fadingIn && !m_fadingOut && m_flashing) {
        m_flashPhase += m_flashSpeed * dt * m_flashDirection;
        if (m_flashPhase > 1.0) {
            m_flashPhase = 1.0;
            m_flashDirection = -1.0;
        } else if (m_flashPhase < 0.0) {
            m_flashPhase = 0.0;
            m_flashDirection = 1.0;
        }
        m_value = m_flashLow + (m_flashHigh - m_flashLow) * m_flashPhase;
    }
    if (m_target)
        *m_target = m_value;
    if (m_moving) {
        // m_moveTime counts seconds for an oscillation but is a fraction from 0 to 1 for a sweep.
        if (m_amplitudeX != 0 || m_amplitudeY != 0) {
            m_moveTime += dt;
        } else {
            m_moveTime += (m_speedX + m_speedY) * dt;
            if (m_moveTime > 1.0)
                m_moveTime -= 1.0;
        }
    }
    if (m_rotating)
        m_angle += m_angularSpeed * dt;
    if (m_pulseOn) {
        m_pulseElapsed += dt;
        if (m_pulseElapsed > m_pulseRise + m_pulseFall)
            m_pulseOn = false;
    }
}

bool CElementAnimator::GetOscillationOffset(double* dx, double* dy) const
{
    if (!m_moving)
        return false;
    if (m_amplitudeX != 0 || m_amplitudeY != 0) {
        *dx = (m_speedX != 0 && m_amplitudeX != 0) ? std::sin(m_moveTime * m_speedX) * m_amplitudeX : 0;
        *dy = (m_speedY != 0 && m_amplitudeY != 0) ? std::sin(m_moveTime * m_speedY) * m_amplitudeY : 0;
    } else {
        *dx = m_minX + (m_maxX - m_minX) * m_moveTime;
        *dy = m_minY + (m_maxY - m_minY) * m_moveTime;
    }
    return true;
}

bool CElementAnimator::GetRotation(double* angle) const
{
    if (!m_rotating)
        return false;
    *angle = m_angle;
    return true;
}

int CElementAnimator::GetPulseCount() const
{
    return m_pulseOn ? m_pulseCount : 0;
}

double CElementAnimator::GetPulseLevel() const
{
    if (!m_pulseOn)
        return 0;
    // With rise 1 and fall 2, the level is 0.5 at 0.5 seconds, 1 at 1 second and 0.5 again at 2
    // seconds.
    if (m_pulseElapsed <= m_pulseRise)
        return m_pulseRise > 0 ? m_pulseElapsed / m_pulseRise : 1.0;
    if (m_pulseElapsed <= m_pulseRise + m_pulseFall)
        return m_pulseFall > 0 ? 1.0 - (m_pulseElapsed - m_pulseRise) / m_pulseFall : 0.0;
    return 0;
}
