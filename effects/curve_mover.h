#ifndef EFFECTS_CURVE_MOVER_H
#define EFFECTS_CURVE_MOVER_H
/*
 * An object carried from a start point to an end point along a curved path
 * with a speed profile. The owner makes a fresh mover per flight, starts it
 * once with one of the four path shapes, calls one update per frame with the
 * frame time in seconds, reads finished, x and y (and GetHeading), and
 * deletes the mover once finished. Positions are virtual pixels.
 * Main thread only.
 */
#include "effects/spline.h"

class CCurveMover {
public:
    CCurveMover() = default;
    CCurveMover(const CCurveMover&) = delete;
    CCurveMover& operator=(const CCurveMover&) = delete;

    // Each sets the position to (x0, y0), lays the path through two inner
    // points and draws speed and acceleration from the engine's generator.
    // The midpoint pushed sideways by a quarter of the larger extent.
    void StartArc(double x0, double y0, double x1, double y1);
    // Random angles and radii from the C runtime's generator; the side from
    // the engine's.
    void StartRandomArc(double x0, double y0, double x1, double y1);
    // Angles chosen by where the end lies on the 1366 by 768 screen.
    void StartScreenArc(double x0, double y0, double x1, double y1);
    // The midpoint pushed sideways by half the larger extent.
    void StartWideArc(double x0, double y0, double x1, double y1);

    // One frame of dt seconds; nothing once finished. The frame that reaches
    // the end sets distance to exactly length, the position to the end point
    // and finished.
    // Accelerates over the first half, constant speed after.
    void UpdateEaseIn(double dt);
    // Accelerates over the first half, slows down after, never below 10.
    void UpdateEaseInOut(double dt);
    // Accelerates all the way.
    void UpdateAccelerate(double dt);
    // Accelerates over the first half, then brakes (never below 500) and
    // runs the last fifth of the path slowed down towards a fifth of real time.
    void UpdateBrake(double dt);

    // The direction of travel in radians, counter-clockwise from +x with y
    // pointing up (straight down the screen is -pi/2); 0 on a path of length 0.
    double GetHeading();

    bool finished = false;
    Spline2D path;
    double distance = 0.0;     // pixels travelled
    double length = 0.0;       // the path's total length
    double speed = 0.0;        // pixels per second
    double acceleration = 0.0; // pixels per second squared
    double x = 0.0, y = 0.0;
    bool braking = false;

private:
    void Lay(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x1, double y1);
    void Place();
};

#endif
