// Training the float net (learn/float_net.h) on a training set: epochs of shuffled mini-batches,
// each batch's gradient computed on several threads and applied by AdamW with a cosine decay of
// the learning rate, every parameter clipped to +-NNUE_WEIGHT_LIMIT after each step so that the
// quantised net cannot overflow. After each epoch the validation loss is measured and the whole
// state saved to a checkpoint, from which a stopped run resumes exactly where it stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "learn/float_net.h"
#include "learn/training_set.h"

constexpr int TRAIN_DEFAULT_EPOCHS = 10;
constexpr int TRAIN_DEFAULT_BATCH = 16384;
constexpr double TRAIN_DEFAULT_LR = 0.001;
// The cosine schedule takes the learning rate from lr at the first step down to lr times this at
// the last.
constexpr double TRAIN_LR_FINAL_FRACTION = 0.02;
constexpr double TRAIN_DEFAULT_WEIGHT_DECAY = 0.0;
constexpr int TRAIN_DEFAULT_THREADS = 2;
// AdamW's moment decays and its guard against division by zero.
constexpr double ADAM_BETA1 = 0.9;
constexpr double ADAM_BETA2 = 0.999;
constexpr double ADAM_EPSILON = 1e-8;

struct TrainSettings {
    NetShape shape = NNUE_DEFAULT_SHAPE;  // of the net trained
    LossSettings loss;
    int epochs = TRAIN_DEFAULT_EPOCHS;
    int batch = TRAIN_DEFAULT_BATCH;
    double lr = TRAIN_DEFAULT_LR;
    double weight_decay = TRAIN_DEFAULT_WEIGHT_DECAY;
    int threads = TRAIN_DEFAULT_THREADS;
    uint64_t seed = 1;           // the start of the net and the order of every epoch
    std::string checkpoint;      // where the state is saved after each epoch; empty: nowhere
    int stop_after = 0;          // epochs this run trains before it pauses; 0: to the last epoch
};

// The learning rate at step `step` of `steps`: lr at step 0, down by a half cosine to
// lr * TRAIN_LR_FINAL_FRACTION at the last step (a run of one step keeps lr).
double scheduled_lr(double lr, uint64_t step, uint64_t steps);

// The gradient of the mean loss of positions[0..count), computed on as many threads as there are
// buffers (each net.layout.size floats): each thread sums its share of the positions into its own
// buffer, then the threads add the buffers up, each over its part of the parameters, into the
// first. Returns the sum of the losses.
double batch_gradient(const FloatNet& net, const TrainingPosition* positions, size_t count, const LossSettings& loss,
                      std::vector<FloatArray>* buffers);

struct EpochRecord {
    double train_loss;       // the mean loss of the epoch's batches, each before its step
    double validation_loss;  // after the epoch
    double seconds;          // training time of the epoch
};

// Where a run stands, handed to the progress callback after every batch.
struct TrainProgress {
    int epoch;  // 1-based
    int epochs;
    uint64_t batch;  // batches done in this epoch
    uint64_t batches;
    double train_loss;            // mean over the epoch's batches so far
    double positions_per_second;  // of this run in this epoch
    double epoch_seconds_left;
    double run_seconds_left;
    double lr;
};

enum class TrainEnd {
    FINISHED,  // every epoch trained
    PAUSED,    // stop_after epochs trained; the checkpoint resumes the run
    STOPPED,   // the stop flag was raised; the checkpoint resumes the run at the next batch
    FAILED,    // the checkpoint could not be saved (error() says why)
};

class Trainer {
public:
    // The positions must outlive the trainer. The net, of the settings' shape, starts fresh from
    // their seed.
    Trainer(const std::vector<TrainingPosition>* train, const std::vector<TrainingPosition>* validation,
            const TrainSettings& settings);

    // Continues from the settings' checkpoint. False with the reason in *error when there is
    // none, it is damaged, or it was made by a run with other settings or other data.
    bool resume(std::string* error);

    // Trains to the end, until stop_after epochs, or until *stop becomes true (checked between
    // batches; may be null). progress is called after every batch, epoch_done after every epoch.
    // The checkpoint is saved after every epoch and when the run stops.
    TrainEnd run(const std::function<void(const TrainProgress&)>& progress,
                 const std::function<void(int epoch, const EpochRecord&)>& epoch_done, const std::atomic<bool>* stop);

    // The mean loss of the validation positions; NaN when there are none.
    double validation_loss() const;
    // Why the last run failed.
    const std::string& error() const { return error_; }
    const FloatNet& net() const { return net_; }
    FloatNet& net() { return net_; }
    const std::vector<EpochRecord>& history() const { return history_; }
    int epochs_done() const { return epoch_; }
    uint64_t batches_per_epoch() const;
    // False with the reason in *error when the checkpoint cannot be written.
    bool save_checkpoint(std::string* error) const;

private:
    // The text a checkpoint must match: the settings that decide the run and the data's identity.
    std::string identity() const;
    double mean_loss(const std::vector<TrainingPosition>& positions) const;
    void shuffle_epoch(int epoch);
    // Computes the gradient of positions[0..count) on the threads and applies one step; returns
    // the sum of their losses.
    double step(const TrainingPosition* positions, size_t count);

    const std::vector<TrainingPosition>* train_;
    const std::vector<TrainingPosition>* validation_;
    TrainSettings settings_;
    uint64_t data_hash_;  // of the training and validation positions, in their order
    FloatNet net_;
    FloatArray first_moment_;
    FloatArray second_moment_;
    std::vector<FloatArray> gradients_;  // one per thread
    std::vector<uint32_t> order_;        // the shuffled training positions of the current epoch
    std::vector<TrainingPosition> batch_positions_;
    std::string error_;
    std::vector<EpochRecord> history_;
    int epoch_ = 0;           // epochs done
    uint64_t batch_ = 0;      // batches done in the current epoch
    uint64_t steps_ = 0;      // optimizer steps done
    double epoch_loss_ = 0.0;          // sum of the current epoch's losses so far
    uint64_t epoch_positions_ = 0;     // positions of the current epoch so far
    double epoch_seconds_ = 0.0;       // training time of the current epoch before this run
};
