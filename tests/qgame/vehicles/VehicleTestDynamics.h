#pragma once
// The vehicle tests' physics fakes: a body that gives back the velocities
// and momenta it was given, and a drive joint at an angle the test sets that
// keeps every motor call.
#include "PropTestDynamics.h"

#include <string>
#include <vector>

class TVehicleTestBody : public TPropTestBody
{
public:
    TVehicleTestBody(std::vector<std::string>& events, std::string label) : TPropTestBody(events, std::move(label)) {}
    void SetLinearVelocity(const TVector& v) override { state[0] = v; }
    void SetAngularVelocity(const TVector& v) override { state[1] = v; }
    void SetLinearMomentum(const TVector& v) override { state[2] = v; }
    void SetAngularMomentum(const TVector& v) override
    {
        state[3] = v;
        ++angularMomentumSets;
    }
    TVector GetLinearVelocity() override { return state[0]; }
    TVector GetAngularVelocity() override { return state[1]; }
    TVector GetLinearMomentum() override { return state[2]; }
    TVector GetAngularMomentum() override { return state[3]; }

    TVector state[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    int angularMomentumSets = 0;
};

// One SetMotor call.
struct TVehicleMotorCall
{
    float velocity;
    float maxForce;
    float freeSpin;
};

class TVehicleTestJoint : public TPropTestJoint
{
public:
    void SetMotor(float velocity, float maxForce, float freeSpin) override
    {
        motor.push_back({velocity, maxForce, freeSpin});
    }
    float GetAngle() override { return angle; }

    float angle = 0.0f;
    std::vector<TVehicleMotorCall> motor;
};
